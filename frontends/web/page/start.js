// Starts the game once this tab holds the folder: a second tab on the same folder would undo
// the first one's marks, so it does not start a game.
'use strict';

(() => {
  const note = document.getElementById('note');
  document.getElementById('full').addEventListener('click', () => {
    if (window.Module && Module.tavikPage) Module.tavikPage.toggleFullScreen();
  });
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
  function start() {
    window.Module = {
      onRuntimeInitialized() { note.textContent = ''; },
    };
    const script = document.createElement('script');
    script.src = 'tavik.js';
    document.body.appendChild(script);
  }
  if (!navigator.locks) {
    start();
    return;
  }
  navigator.locks.request('tavik-folder', { ifAvailable: true }, (lock) => {
    if (!lock) {
      note.textContent = 'TAVIK is open in another tab. Close it there to play here.';
      document.title = 'TAVIK (open in another tab)';
      return undefined;
    }
    start();
    // Held for as long as this tab lives.
    return new Promise(() => {});
  });
})();
