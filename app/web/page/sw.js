// The page's service worker: after one visit the game starts with no network. The files of one
// build are cached under that build's version (scripts/web-build writes it and the file list
// below); a new build's worker fills its own cache, and once it takes over, the old caches go.
var VERSION = '@VERSION@';
var FILES = @FILES@;
var CACHE = 'stablehand-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('stablehand-') === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page itself is asked for with its query (?autoplay=...): it is served from the cached page.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  var isPage = request.mode === 'navigate';
  event.respondWith(caches.open(CACHE).then(function (cache) {
    var key = isPage ? './' : request;
    return cache.match(key, { ignoreSearch: isPage }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
