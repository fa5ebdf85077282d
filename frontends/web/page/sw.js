// SPDX-License-Identifier: MIT
// Keeps the page's files so that the game starts without a network once visited. Each answer
// comes from the cache when it is there, and the cache is brought up to date behind it, so a
// new build is played from the next visit on. The glyph blocks are kept as they are first
// fetched.
'use strict';

const cacheName = 'tavik';
const shell = ['./', 'index.html', 'start.js', 'folder_files.js', 'tavik.js', 'tavik.wasm',
  'manifest.webmanifest', 'icon-48.png', 'icon-128.png', 'icon-256.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(shell)));
  self.skipWaiting();
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

let opened = null;
const cache = () => opened || (opened = caches.open(cacheName));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(cache().then(async (files) => {
    const kept = await files.match(request, { ignoreSearch: true });
    if (kept && request.mode !== 'navigate') return kept;
    const fresh = fetch(request).then((response) => {
      if (response.ok) files.put(request, response.clone());
      return response;
    });
    if (kept) {
      event.waitUntil(fresh.catch(() => {}));
      return kept;
    }
    return fresh;
  }));
});
