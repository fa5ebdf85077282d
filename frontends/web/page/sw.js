// SPDX-License-Identifier: MIT
// Keeps the page's files so that the game starts without a network once visited. Each build
// has a cache of its own, named by the version the build stamps below: every answer comes from
// it at once, and a new build (a changed worker) fills a new cache with all its files before it
// takes over, so that a page never mixes the files of two builds. The glyph blocks are kept as
// they are first fetched.
'use strict';

const cacheName = 'tavik-@SITE_VERSION@';
const shell = ['./', 'index.html', 'start.js', 'folder_files.js', 'tavik.js', 'tavik.wasm',
  'manifest.webmanifest', 'icon-48.png', 'icon-128.png', 'icon-256.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(shell)));
  // Where the browser can, it answers the page's own files from this build's cache itself,
  // without starting the worker; what the cache lacks goes to the network. The page asks for
  // a new build at each visit (start.js).
  if (event.addRoutes) {
    const pathname = (name) => new URL(name, self.registration.scope).pathname;
    event.waitUntil(event.addRoutes(shell.map((name) => ({
      condition: { urlPattern: new URLPattern({ pathname: pathname(name) }) },
      source: { cacheName },
    }))).catch(() => {}));
  }
  self.skipWaiting();
});

// The caches of earlier builds go once this one serves.
self.addEventListener('activate', (event) => event.waitUntil(
  caches.keys().then((names) => Promise.all(names.filter((name) => name !== cacheName)
    .map((name) => caches.delete(name)))).then(() => self.clients.claim())));

let opened = null;
const cache = () => opened || (opened = caches.open(cacheName));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(cache().then(async (files) => {
    const kept = await files.match(request, { ignoreSearch: true });
    if (kept) return kept;
    const response = await fetch(request);
    if (response.ok) files.put(request, response.clone());
    return response;
  }));
});
