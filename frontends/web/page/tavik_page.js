// SPDX-License-Identifier: MIT
// The page's side of the web front end, run inside the module's script: the canvas, the keys,
// the bell and the player's folder in IndexedDB. Nothing here runs while the game waits for a
// key: the game's wait is a promise that a key event settles.
'use strict';

// Marks named tavik-... on the page's timeline show where a start spends its time.
performance.mark('tavik-script');
Module.tavikPage = (() => {
  // What the page's head has begun: the module, the folder's records, the first glyph block,
  // the tab's hold on the folder.
  const early = window.tavikEarly;
  const folder = '/tavik';
  const width = 640, height = 200, rowBytes = 80;
  const lit = 0xffffffff, dark = 0xff000000;

  // KeyboardEvent.code to the key's USB usage (HID page 7), which the machine turns into the
  // PC key and its BIOS code, as it does for the window.
  const usages = { Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45,
    Equal: 46, BracketLeft: 47, BracketRight: 48, Backslash: 49, IntlHash: 50, Semicolon: 51,
    Quote: 52, Backquote: 53, Comma: 54, Period: 55, Slash: 56, Insert: 73, Home: 74,
    PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79, ArrowLeft: 80,
    ArrowDown: 81, ArrowUp: 82, NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86,
    NumpadAdd: 87, NumpadEnter: 88, NumpadDecimal: 99 };
  for (let i = 0; i < 26; ++i) usages['Key' + String.fromCharCode(65 + i)] = 4 + i;
  for (let i = 1; i <= 10; ++i) usages['Digit' + (i % 10)] = 29 + i;
  for (let i = 1; i <= 10; ++i) usages['F' + i] = 57 + i;
  for (let i = 1; i <= 10; ++i) usages['Numpad' + (i % 10)] = 88 + i;
  const shift = 1 << 8, ctrl = 1 << 9, alt = 1 << 10, capsLock = 1 << 11, numLock = 1 << 12;
  const textReady = -1;

  const inputs = [];
  const texts = [];
  let waiting = null;  // the game's wait for input, while it waits

  function deliver(input) {
    if (waiting) {
      const settle = waiting;
      waiting = null;
      settle(input);
    } else {
      inputs.push(input);
    }
  }

  // The picture: each line converted to pixels only when it changed.
  const shown = new Uint8Array(rowBytes * height);
  let anyShown = false;
  const frame = document.createElement('canvas');
  frame.width = width;
  frame.height = height;
  const frameContext = frame.getContext('2d');
  const image = frameContext.createImageData(width, height);
  const pixels = new Uint32Array(image.data.buffer);
  let canvas = null, context = null, placement = null;

  function place() {
    const area = document.getElementById('area');
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(area.clientWidth * ratio));
    const h = Math.max(1, Math.round(area.clientHeight * ratio));
    canvas.width = w;
    canvas.height = h;
    canvas.style.width = area.clientWidth + 'px';
    canvas.style.height = area.clientHeight + 'px';
    const at = Module._tavik_place_screen(w, h) >> 2;
    placement = { x: HEAP32[at], y: HEAP32[at + 1], width: HEAP32[at + 2],
      height: HEAP32[at + 3] };
    context = canvas.getContext('2d', { alpha: false });
    context.imageSmoothingEnabled = placement.width % width !== 0 ||
      placement.height % height !== 0;
    context.fillStyle = '#000';
    context.fillRect(0, 0, w, h);
    if (anyShown) drawLines(0, height - 1);
  }

  function drawLines(first, last) {
    const p = placement;
    const across = p.width / width, down = p.height / height;
    context.drawImage(frame, 0, first, width, last - first + 1, p.x, p.y + first * down,
      p.width, (last - first + 1) * down);
  }

  function present(address) {
    const picture = HEAPU8.subarray(address, address + rowBytes * height);
    let first = -1, last = -1;
    for (let line = 0; line < height; ++line) {
      const start = line * rowBytes;
      let same = anyShown;
      for (let i = 0; same && i < rowBytes; ++i) same = shown[start + i] === picture[start + i];
      if (same) continue;
      for (let i = 0; i < rowBytes; ++i) {
        const byte = picture[start + i];
        shown[start + i] = byte;
        const at = line * width + i * 8;
        for (let bit = 0; bit < 8; ++bit) pixels[at + bit] = byte & (0x80 >> bit) ? lit : dark;
      }
      if (first < 0) first = line;
      last = line;
    }
    anyShown = true;
    if (first < 0) return;
    frameContext.putImageData(image, 0, 0, 0, first, width, last - first + 1);
    drawLines(first, last);
    page.frames++;
    page.frameTime = performance.now();
    if (page.frames === 1) {
      page.firstFrameTime = page.frameTime;
      performance.mark('tavik-first-frame');
    }
  }

  // The screen at scale 2 (1280 x 1000), as the window saves it.
  function screenshot() {
    const shot = document.createElement('canvas');
    shot.width = width * 2;
    shot.height = height * 5;
    const c = shot.getContext('2d');
    c.imageSmoothingEnabled = false;
    c.drawImage(frame, 0, 0, shot.width, shot.height);
    shot.toBlob((blob) => download(blob, 'TAVIK.PNG'), 'image/png');
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  let audio = null;
  function bell() {
    try {
      if (!audio) audio = new AudioContext();
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 880;
      gain.gain.value = 0.08;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.1);
    } catch (e) {
      // No sound here: the bell stays silent.
    }
  }

  function onKeyDown(event) {
    page.keyTime = event.timeStamp;
    if (event.isComposing || event.keyCode === 229) return;  // the input method's
    if (event.code === 'F11') {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (event.code === 'F12') {  // the page's key, never the game's
      event.preventDefault();
      if (!event.repeat) screenshot();
      return;
    }
    const usage = usages[event.code];
    if (usage === undefined) return;
    event.preventDefault();
    let input = usage;
    if (event.shiftKey) input |= shift;
    if (event.ctrlKey) input |= ctrl;
    if (event.altKey) input |= alt;
    if (event.getModifierState('CapsLock')) input |= capsLock;
    if (event.getModifierState('NumLock')) input |= numLock;
    deliver(input);
  }

  function onComposed(event) {
    if (event.data) {
      texts.push(event.data);
      deliver(textReady);
    }
    event.target.value = '';
  }

  // The database IDBFS keeps the folder in: one record a file, by path.
  function database() {
    return new Promise((resolve, reject) =>
      IDBFS.getDB(folder, (error, db) => (error ? reject(error) : resolve(db))));
  }

  const page = {
    frames: 0,  // pictures drawn, and when the last one was (for the tests)
    frameTime: 0,
    firstFrameTime: 0,
    keyTime: 0,
    // The game waits for a key and has none to take (for the tests).
    idle: () => waiting !== null && inputs.length === 0,
    nextInput() {
      if (inputs.length) return inputs.shift();
      return new Promise((settle) => { waiting = settle; });
    },
    takeText(buffer, size) {
      const text = texts.shift() || '';
      stringToUTF8(text, buffer, size);
      return Math.min(lengthBytesUTF8(text), size - 1);
    },
    sleep(milliseconds) {
      return new Promise((wake) => setTimeout(wake, milliseconds));
    },
    present,
    bell,
    async fetchInto(name, address, size) {
      const fetchBytes = () => fetch(name).then((response) => (response.ok ? response.arrayBuffer() : null));
      try {
        // A block the page's head has fetched already is taken at once, so that no frame of
        // the page is drawn before the game's first.
        const started = early.glyphs[name];
        if (started) delete early.glyphs[name];
        const got = (started && await started.catch(() => null)) || await fetchBytes();
        if (!got) return -1;
        const bytes = new Uint8Array(got);
        HEAPU8.set(bytes.subarray(0, size), address);
        return bytes.length;
      } catch (e) {
        return -1;
      }
    },
    storeFolder() {
      return new Promise((done) => FS.syncfs(false, (error) => done(error ? 0 : 1)));
    },
    // Every file of the folder in one transaction, begun now, so that any store begun later
    // runs after it; the game does not wait for it. A folder that could not be kept is seeded
    // again at the next start.
    keepFolder() {
      const db = IDBFS.dbs[folder];
      if (!db) {
        FS.syncfs(false, () => {});
        return;
      }
      const transaction = db.transaction(['FILE_DATA'], 'readwrite');
      transaction.onabort = () => console.warn('TAVIK: cannot store the folder: ' +
        (transaction.error && transaction.error.name));
      const files = transaction.objectStore('FILE_DATA');
      const keep = (directory) => {
        for (const name of FS.readdir(directory)) {
          if (name === '.' || name === '..') continue;
          const path = directory + '/' + name;
          const info = FS.stat(path);
          if (FS.isDir(info.mode)) {
            files.put({ timestamp: info.mtime, mode: info.mode }, path);
            keep(path);
          } else if (FS.isFile(info.mode)) {
            files.put({ timestamp: info.mtime, mode: info.mode, contents: FS.readFile(path) }, path);
          }
        }
      };
      keep(folder);
    },
    // One file, as IDBFS stores it; done only when the database says the write is complete.
    async storeFile(path) {
      try {
        const info = FS.stat(path);
        const record = { timestamp: info.mtime, mode: info.mode, contents: FS.readFile(path) };
        const db = await database();
        await new Promise((done, fail) => {
          const transaction = db.transaction(['FILE_DATA'], 'readwrite');
          transaction.objectStore('FILE_DATA').put(record, path);
          transaction.oncomplete = done;
          transaction.onerror = () => fail(transaction.error);
          transaction.onabort = () => fail(transaction.error);
        });
        return 1;
      } catch (e) {
        console.warn('TAVIK: cannot store ' + path + ': ' + (e && e.name ? e.name : e));
        return 0;
      }
    },
    gameOver() {
      document.getElementById('note').textContent =
        'The game has ended. Reload the page to play again.';
    },
    placement: () => placement,
    screenshot,
    toggleFullScreen,
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    performance.mark('tavik-prerun');
    addRunDependency('tavik-page');
    early.whenRead(() => {
      setUpPage();
      removeRunDependency('tavik-page');
    });
  });
  // The canvas, the keys and the player's folder, once the page's body is there.
  function setUpPage() {
    canvas = document.getElementById('screen');
    place();
    window.addEventListener('resize', place);
    document.addEventListener('fullscreenchange', place);
    window.addEventListener('keydown', onKeyDown);
    const ime = document.getElementById('ime');
    ime.addEventListener('compositionend', onComposed);
    ime.focus();
    document.addEventListener('pointerdown', () => setTimeout(() => ime.focus(), 0));
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    // The game starts only in the tab that holds the folder.
    addRunDependency('tavik-tab');
    early.holdsFolder.then((holds) => {
      if (holds) removeRunDependency('tavik-tab');
    });
    addRunDependency('tavik-folder');
    const folderRead = (error) => {
      performance.mark('tavik-folder-read');
      // Without its folder the game does not start: a first visit's seeding would replace the
      // stored folder with a fresh one.
      if (error) {
        document.getElementById('note').textContent =
          'Your TAVIK folder cannot be read from this browser\'s storage: ' + error;
        return;
      }
      removeRunDependency('tavik-folder');
    };
    // The records the page's head has read, put in place as the file system's own reading of
    // the database puts them (a directory comes before the files in it: the paths are sorted).
    early.folder.then(({ db, paths, records }) => {
      IDBFS.dbs[folder] = db;
      for (let i = 0; i < paths.length; ++i) {
        if (paths[i] === folder) continue;
        let failure = null;
        IDBFS.storeLocalEntry(paths[i], records[i], (error) => { failure = error; });
        if (failure) throw failure;
      }
      folderRead(null);
    }).catch(folderRead);
  }

  // The module the page's head began compiling as it arrived.
  Module.instantiateWasm = (imports, receive) => {
    early.module.then((module) => WebAssembly.instantiate(module, imports)
      .then((instance) => receive(instance, module)))
      .catch((error) => abort('the game\'s module cannot start: ' + error));
    return {};
  };
  return page;
})();
