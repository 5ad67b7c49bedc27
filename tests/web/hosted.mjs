// The built page as a server hands it out, in chromium:
//  - kelvaro.html over http makes a password with not one request beyond the
//    page itself (counted at this server, which sees what the browser driver
//    may not: the favicon, a prefetch, a report);
//  - the hosted page's policy lets no image come from its own origin (a
//    request such as /x.png?leak=… would carry data out);
//  - the hosting folder installs its service worker, and once the server is
//    gone and the browser offline, a reload still shows the page and makes
//    the same password.
// No content-security-policy violation may be reported on the way.
//   node hosted.mjs BUILD_WEB_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const DEADLINE_MS = 60000;  // only a failure waits this long
const root = path.resolve(process.argv[2] || 'build/web');
// A golden row: "hello", "123", length 8, every class.
const KEY1 = 'hello', KEY2 = '123', PASSWORD = 'MhMwxZvZ';

const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.webmanifest': 'application/manifest+json',
               '.png': 'image/png', '.svg': 'image/svg+xml'};
const requests = [];
const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  requests.push(url.pathname);
  let file = path.join(root, path.normalize(url.pathname));
  if (url.pathname.endsWith('/')) file = path.join(file, 'index.html');
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404, {'Content-Type': 'text/plain'});
    response.end('not here');
    return;
  }
  response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache'});
  response.end(fs.readFileSync(file));
});
await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvaro-hosted-'));
const browser = await puppeteer.launch({
  browser: 'chrome',
  executablePath: process.env.KELVARO_CHROMIUM || '/usr/lib/chromium/chromium',
  headless: true,
  userDataDir: profile,
  protocolTimeout: DEADLINE_MS * 2,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});

let failures = 0;
async function check(name, body) {
  try {
    await body();
    console.log(`PASS ${name}`);
  } catch (error) {
    failures++;
    console.log(`FAIL ${name}: ${error.stack || error}`);
  }
}

async function open(url) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('pageerror', error => page.problems.push(String(error)));
  page.on('console', message => {
    if (/Content.Security.Policy/i.test(message.text())) page.problems.push(message.text());
  });
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation',
      event => console.error(`Content-Security-Policy violated: ${event.violatedDirective} ${event.blockedURI}`));
  });
  await page.goto(url, {waitUntil: 'load', timeout: DEADLINE_MS});
  return page;
}

// Types the keywords as a user would and presses Generate until the password
// shows (a click before the engine has loaded makes nothing).
async function makePassword(page) {
  await page.waitForFunction(() => {
    const tabs = document.getElementById('PageControl1');
    return !tabs || document.activeElement === tabs;  // the page's sign that it is ready
  }, {timeout: DEADLINE_MS, polling: 50});
  await page.click('#edtKey1');
  await page.type('#edtKey1', KEY1);
  await page.click('#edtKey2');
  await page.type('#edtKey2', KEY2);
  await page.waitForFunction(want => {
    document.getElementById('btnImagePwd').click();
    return document.getElementById('edtImgPwd').value === want;
  }, {timeout: DEADLINE_MS, polling: 200}, PASSWORD);
}

try {
  await check('kelvaro.html over http: a password and no request but the page', async () => {
    requests.length = 0;
    const page = await open(`${origin}/kelvaro.html`);
    await makePassword(page);
    // Whatever the browser would fetch after load (an icon) has had its chance
    // once a second page load has come and gone through this server.
    await page.goto(`${origin}/kelvaro.html?again`, {waitUntil: 'load', timeout: DEADLINE_MS});
    await makePassword(page);
    assert.deepEqual(page.problems, []);
    assert.deepEqual(requests, ['/kelvaro.html', '/kelvaro.html']);
    await page.close();
  });

  await check('the hosted page loads no image from its origin (one could carry data out)', async () => {
    // In a context of its own, so that the worker it registers is not the one the next check installs.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`${origin}/site/`, {waitUntil: 'load', timeout: DEADLINE_MS});
    requests.length = 0;
    const blocked = await page.evaluate(() => new Promise(resolve => {
      document.addEventListener('securitypolicyviolation', event => resolve(event.violatedDirective));
      const image = new Image();
      image.onload = image.onerror = () => setTimeout(() => resolve('loaded or failed without a violation'), 0);
      image.src = '/site/same-origin-img?leak=1';
    }));
    assert.match(blocked, /^img-src/);
    assert.ok(!requests.some(r => r.includes('same-origin-img')), `the image request reached the server: ${requests}`);
    await context.close();
  });

  await check('the hosted folder works offline once visited', async () => {
    requests.length = 0;
    const page = await open(`${origin}/site/`);
    await page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.ready;
      return registration.active && registration.active.state === 'activated' && navigator.serviceWorker.controller;
    }, {timeout: DEADLINE_MS, polling: 100}).catch(async () => {
      // The first visit is not controlled until the worker claims it.
      await page.reload({waitUntil: 'load', timeout: DEADLINE_MS});
      await page.waitForFunction(() => navigator.serviceWorker.controller, {timeout: DEADLINE_MS, polling: 100});
    });
    await makePassword(page);
    // Only the folder's own files were asked for, each of them there.
    const files = new Set(fs.readdirSync(path.join(root, 'site')).map(f => `/site/${f}`).concat(['/site/']));
    for (const r of requests) assert.ok(files.has(r), `request outside the folder: ${r}`);
    assert.ok(requests.includes('/site/sw.js'), 'the service worker was never fetched');
    // What a phone needs to install it: the manifest, its icons in the folder.
    const manifest = JSON.parse(fs.readFileSync(path.join(root, 'site/manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.display, 'standalone');
    assert.ok(manifest.icons.some(icon => /^(\d{3,})x\1$/.test(icon.sizes) && parseInt(icon.sizes) >= 192),
              'no icon of at least 192 pixels');
    // Each a data: URL, the one image source the page's policy allows.
    for (const icon of manifest.icons) assert.ok(icon.src.startsWith(`data:${icon.type};base64,`), `icon not a data: URL: ${icon.src.slice(0, 40)}`);

    // Offline: the server is gone and the browser has no network.
    server.closeAllConnections?.();
    await new Promise(resolve => server.close(resolve));
    await page.setOfflineMode(true);
    await page.reload({waitUntil: 'load', timeout: DEADLINE_MS});
    await makePassword(page);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
} finally {
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
  if (server.listening) server.close();
}
console.log(failures ? `${failures} failures` : 'all passed');
process.exit(failures ? 1 : 0);
