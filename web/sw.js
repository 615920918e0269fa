// The page's service worker: keeps a copy of every file of the site, so that the page starts
// without the network, and installs as an app. It asks the network first (a player online
// always gets the files the server has now, of one build) and answers from its copy when the
// network fails. Its version is a digest of the files (web/stamp-worker.cmake writes it at
// each build): a new build is a new worker, whose copy replaces the old one.
'use strict';

var Version = '@QUOPZ_WEB_VERSION@';
var Files = ['./', 'index.html', 'page.js', 'page.css', 'manifest.json', 'icon-32.png', 'icon-128.png',
             'icon-256.png', 'game.js', 'game.wasm', 'game.data'];
// Named by the worker's scope too: two sites of one origin keep their copies apart.
var Prefix = 'quopz ' + self.registration.scope + ' ';
var Kept = Prefix + Version;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(Kept).then(function (cache) {
    return cache.addAll(Files.map(function (name) { return new Request(name, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(Prefix) === 0 && name !== Kept;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).catch(function (error) {
    return caches.open(Kept).then(function (cache) {
      return cache.match(request, { ignoreSearch: true });
    }).then(function (kept) {
      if (kept) return kept;
      throw error;
    });
  }));
});
