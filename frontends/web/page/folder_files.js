// SPDX-License-Identifier: MIT
// Import and export of the player's folder: a DOS folder chosen with the file picker, or a .zip,
// brings its puzzles, answers, slots, TAVIK.FIN and TAVIK.ENV into the folder (a file that is
// there already is replaced only when the player says so); Export downloads the whole folder as
// a .zip whose files are the stored bytes, unchanged (stored, not compressed).
'use strict';

const tavikFolderFiles = (() => {
  const folder = '/tavik';
  const gameFile = /^(TAVIK\.(ENV|FIN)|[^.\\/]{1,8}\.PZ[QA0-9])$/;

  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  function dosTime(date) {
    const year = Math.max(date.getFullYear(), 1980);
    return { time: date.getHours() << 11 | date.getMinutes() << 5 | date.getSeconds() >> 1,
      date: (year - 1980) << 9 | (date.getMonth() + 1) << 5 | date.getDate() };
  }

  // files: [{name, bytes, modified}] to the bytes of a .zip.
  function makeZip(files) {
    const parts = [], directory = [];
    let offset = 0;
    for (const file of files) {
      const name = new TextEncoder().encode(file.name);
      const { time, date } = dosTime(file.modified);
      const crc = crc32(file.bytes);
      const local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, 0x04034b50, true);
      local.setUint16(4, 10, true);
      local.setUint16(10, time, true);
      local.setUint16(12, date, true);
      local.setUint32(14, crc, true);
      local.setUint32(18, file.bytes.length, true);
      local.setUint32(22, file.bytes.length, true);
      local.setUint16(26, name.length, true);
      const central = new DataView(new ArrayBuffer(46));
      central.setUint32(0, 0x02014b50, true);
      central.setUint16(4, 20, true);
      central.setUint16(6, 10, true);
      central.setUint16(12, time, true);
      central.setUint16(14, date, true);
      central.setUint32(16, crc, true);
      central.setUint32(20, file.bytes.length, true);
      central.setUint32(24, file.bytes.length, true);
      central.setUint16(28, name.length, true);
      central.setUint32(42, offset, true);
      parts.push(new Uint8Array(local.buffer), name, file.bytes);
      directory.push(new Uint8Array(central.buffer), name);
      offset += 30 + name.length + file.bytes.length;
    }
    const size = directory.reduce((sum, part) => sum + part.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, size, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...directory, new Uint8Array(end.buffer)],
      { type: 'application/zip' });
  }

  async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The files of a .zip (stored or deflated): [{name, bytes}], names without their folders.
  async function readZip(buffer) {
    const view = new DataView(buffer);
    let end = buffer.byteLength - 22;
    while (end >= 0 && view.getUint32(end, true) !== 0x06054b50) --end;
    if (end < 0) throw new Error('not a .zip file');
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    const files = [];
    for (let i = 0; i < count; ++i) {
      if (view.getUint32(at, true) !== 0x02014b50) throw new Error('a damaged .zip file');
      const method = view.getUint16(at + 10, true);
      const packed = view.getUint32(at + 20, true);
      const nameLength = view.getUint16(at + 28, true);
      const extra = view.getUint16(at + 30, true), comment = view.getUint16(at + 32, true);
      const local = view.getUint32(at + 42, true);
      const name = new TextDecoder().decode(new Uint8Array(buffer, at + 46, nameLength));
      at += 46 + nameLength + extra + comment;
      if (name.endsWith('/')) continue;
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      const data = new Uint8Array(buffer, start, packed);
      if (method !== 0 && method !== 8) continue;
      files.push({ name: name.split('/').pop(), bytes: method === 0 ? data.slice() : await inflate(data) });
    }
    return files;
  }

  function folderFiles(FS) {
    return FS.readdir(folder).filter((name) => FS.isFile(FS.stat(folder + '/' + name).mode))
      .sort().map((name) => ({ name, bytes: FS.readFile(folder + '/' + name),
        modified: new Date(FS.stat(folder + '/' + name).mtime) }));
  }

  function same(a, b) {
    return a.length === b.length && a.every((byte, i) => byte === b[i]);
  }

  // Adds the game's files among files to the folder and stores it; returns how many came in.
  async function addFiles(Module, files) {
    const FS = Module.FS;
    let added = 0;
    const seen = new Set();
    for (const file of files) {
      const name = file.name.toUpperCase();
      if (!gameFile.test(name) || seen.has(name)) continue;
      seen.add(name);
      const target = folder + '/' + name;
      const existing = FS.analyzePath(target).exists ? FS.readFile(target) : null;
      if (existing && same(existing, file.bytes)) continue;
      if (existing && !window.confirm(`${name} is in your folder already. Replace it?`)) continue;
      FS.writeFile(target, file.bytes);
      ++added;
    }
    if (added) await Module.tavikPage.storeFolder();
    return added;
  }

  return { makeZip, readZip, folderFiles, addFiles };
})();
