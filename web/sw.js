// Keeps the page's files for playing offline: one cache per build, named by the hash of its
// files, answered from before the network. build.sh writes the version and the list.
const version = '@VERSION@';
const files = ['@FILES@'];
const cacheName = 'kyu-' + version;

self.addEventListener('install', (event) => {
  // Fresh copies, not the HTTP cache's, so the cache holds exactly this build.
  event.waitUntil(caches.open(cacheName).then((cache) =>
      cache.addAll(files.map((f) => new Request(f, {cache: 'reload'})))));
});

// A worker of a new build waits until a page of the old one has all its files, so no page
// gets the program of one build and the memory image of another.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('kyu-') && n !== cacheName)
                                        .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page under any query (a seed, manual ticks) is the one page.
  const path = new URL(request.url).pathname;
  const scope = new URL(self.registration.scope).pathname;
  const page = request.mode === 'navigate' && (path === scope || path === scope + 'index.html');
  event.respondWith(caches.open(cacheName)
      .then((cache) => cache.match(page ? 'index.html' : request, {ignoreSearch: page}))
      .then((hit) => hit ?? fetch(request)));
});
