// The hosted page's service worker, which keeps it working offline and
// brings each new build in (web/sw.js). Over http(s) only: a page opened
// from disk has none. When a new build has replaced the cached one, the
// worker leaves a mark in its cache holding that build's name; the page
// shows a short note: updated, when it is that build itself, or a new
// version ready, when it is an older copy (shown offline or from a slow
// network) and a reload brings the new one.
import { pageTexts } from './texts.js';

const UPDATE_NOTES = {
  updated: ['Kelvaro を新しい版に更新しました', 'Kelvaro was updated to a new version'],
  ready: ['新しい版があります。再読み込みすると使えます', 'A new version is ready: reload the page to use it'],
};

if (/^https?:$/.test(location.protocol) && 'serviceWorker' in navigator) {
  const note = document.getElementById('UpdateNote');
  const build = document.querySelector('meta[name="kelvaro-build"]');
  const mark = './updated';  // the worker's name for it, and its message
  const tell = async () => {
    const hit = await caches.match(mark);
    if (!hit || !note || !build) return;
    const updated = (await hit.text()) === build.content;
    const texts = pageTexts();
    note.lang = texts.lang;
    note.textContent = UPDATE_NOTES[updated ? 'updated' : 'ready'][texts.lang === 'ja' ? 0 : 1];
    note.hidden = false;
    // Said once: the next launch of this build shows no note.
    if (updated) for (const key of await caches.keys()) await (await caches.open(key)).delete(mark);
  };
  // The mark is looked for at the start, and again when the worker that
  // left it says so: events about workers and control (controllerchange,
  // statechange) can come before the mark is there or before this script
  // listens, and the note would then never show.
  navigator.serviceWorker.addEventListener('message', (event) => {
    if (event.data === mark) tell().catch(() => {});
  });
  navigator.serviceWorker.startMessages();
  // A look for a new worker at every launch, besides the browser's own (at
  // most once a minute): a site uploaded worker first is then taken in at the
  // next launch once the rest has arrived.
  navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'})
    .then((registration) => registration.update()).catch(() => {});
  tell().catch(() => {});
}
