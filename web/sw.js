// Keeps the hosted page working offline and brings every new build in. The
// page itself fetches nothing; only this worker talks to the page's origin.
//  - Installing, it fetches each file past the browser's HTTP cache (a host's
//    max-age or an old Last-Modified must not fill a new cache with old
//    files) and checks it against the hash this build recorded: a half
//    uploaded site fails the install, which the browser tries again later,
//    instead of caching a mix of two builds.
//  - The cache is named after every file the build serves, this worker's
//    code included, so a change to any of them makes a new cache.
//  - A launch goes to the network first, so the newest page shows as soon as
//    it is online; offline, or when the network has not answered in
//    NETWORK_MS, or has answered with a page that is not Kelvaro (a captive
//    portal answers every address with its own, 200 or redirected), the
//    cached page.
//  - A redirected response never answers a navigation (the browser refuses
//    it): it is rebuilt as a plain one.
const CACHE = '@CACHE@';
const BUILD = '@BUILD@';
const FILES = /* @FILES@ */ {};  // url: the file's hash, as a fetch's integrity
const PAGE = './';
const NETWORK_MS = 3000;
// Put in the new cache when it replaces an older one: the page shows a note.
const UPDATED = './updated';

async function plain(response) {
  if (!response.redirected) return response;
  return new Response(await response.blob(),
    {status: response.status, statusText: response.statusText, headers: response.headers});
}

// The network's answer to a launch when it is a build of this page (each
// carries its build's name), else null.
const MARK = '<meta name="kelvaro-build" content="';
async function kelvaro(response) {
  if (!response || !response.ok || !/^text\/html/i.test(response.headers.get('Content-Type') || '')) return null;
  const text = await response.text();
  if (!text.includes(MARK)) return null;
  // The body is decoded now: its transfer's length and encoding no longer apply.
  const headers = new Headers(response.headers);
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  return new Response(text, {status: response.status, statusText: response.statusText, headers});
}

self.addEventListener('install', event => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(Object.entries(FILES).map(async ([url, integrity]) => {
        const response = await fetch(new Request(url, {cache: 'reload', integrity}));
        if (!response.ok) throw new Error(`${url}: ${response.status}`);
        await cache.put(url, await plain(response));
      }));
    } catch (error) {
      await caches.delete(CACHE);
      throw error;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', event => {
  event.waitUntil((async () => {
    const old = (await caches.keys()).filter(key => key !== CACHE);
    await Promise.all(old.map(key => caches.delete(key)));
    if (!old.length) return self.clients.claim();
    await (await caches.open(CACHE)).put(UPDATED, new Response(BUILD));
    await self.clients.claim();
    // Pages already open are told once the mark is there; a page that opens
    // later finds it at its start.
    for (const client of await self.clients.matchAll({type: 'window', includeUncontrolled: true}))
      client.postMessage(UPDATED);
  })());
});

async function launch(request) {
  const cache = await caches.open(CACHE);
  const cached = async () => (await cache.match(request, {ignoreSearch: true})) || cache.match(PAGE);
  let timer;
  const late = new Promise(resolve => { timer = setTimeout(resolve, NETWORK_MS); });
  try {
    const response = await Promise.race([fetch(request.url, {cache: 'reload'}), late]);
    const page = await kelvaro(response);
    if (page) return page;
    return (await cached()) || (response && plain(response)) || fetch(request.url);
  } catch (error) {
    const hit = await cached();
    if (hit) return hit;
    throw error;
  } finally {
    clearTimeout(timer);
  }
}

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET') return;
  if (request.mode === 'navigate') {
    event.respondWith(launch(request));
    return;
  }
  event.respondWith(caches.open(CACHE)
    .then(cache => cache.match(request, {ignoreSearch: true}))
    .then(hit => hit || fetch(request)));
});
