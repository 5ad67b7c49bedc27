// The hosted page's service worker, which keeps it working offline. Over
// http(s) only: a page opened from disk has none.
if (/^https?:$/.test(location.protocol) && 'serviceWorker' in navigator) {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
