// SPDX-License-Identifier: MIT
// The page's buttons: full screen, Import and Export (the game itself is started by the
// page's head). Loaded without holding up the page, it may run before the page's body is read.
'use strict';

(() => {
  function setUp() {
    const note = document.getElementById('note');
    document.getElementById('full').addEventListener('click', () => {
      if (window.Module && Module.tavikPage) Module.tavikPage.toggleFullScreen();
    });
    const game = () => window.Module && Module.tavikPage && Module.calledRun;
    const tell = (text) => { note.textContent = text; };
    const take = async (files) => {
      if (!game()) return;
      try {
        const added = await tavikFolderFiles.addFiles(Module, files);
        tell(`${added} file${added === 1 ? '' : 's'} imported.`);
      } catch (error) {
        tell('Cannot import: ' + error.message);
      }
    };
    const pickFolder = document.getElementById('pick-folder');
    const pickZip = document.getElementById('pick-zip');
    document.getElementById('import-folder').addEventListener('click', () => pickFolder.click());
    document.getElementById('import-zip').addEventListener('click', () => pickZip.click());
    pickFolder.addEventListener('change', async () => {
      const files = [];
      for (const file of pickFolder.files)
        files.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
      pickFolder.value = '';
      await take(files);
    });
    pickZip.addEventListener('change', async () => {
      const file = pickZip.files[0];
      pickZip.value = '';
      if (!file) return;
      try {
        await take(await tavikFolderFiles.readZip(await file.arrayBuffer()));
      } catch (error) {
        tell('Cannot import: ' + error.message);
      }
    });
    document.getElementById('export').addEventListener('click', () => {
      if (!game()) return;
      const blob = tavikFolderFiles.makeZip(tavikFolderFiles.folderFiles(Module.FS));
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = 'TAVIK.zip';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 0);
    });
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      // The browser answers the page from the cache without the worker, so the page itself has
      // it look for a new build.
      navigator.serviceWorker.register('sw.js').then((registration) => registration.update())
        .catch(() => {});
    }
  }
  window.tavikEarly.whenRead(setUp);
})();
