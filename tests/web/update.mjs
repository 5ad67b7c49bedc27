// The hosted page takes a new build in, whatever the host does (chromium
// and firefox-esr).
// Five hosts, each a local server on its own port (so its own origin and
// service worker), all in one browser:
//  - max-age:       every file with Cache-Control: max-age=600;
//  - last-modified: an old Last-Modified and no Cache-Control (conditional
//                   requests answered with 304);
//  - redirect:      /index.html redirected to /, the page launched as /index.html;
//  - worker-first:  max-age=600, and the new sw.js uploaded (and fetched by
//                   the browser) before the rest of the new build;
//  - captive-portal: after the first visit, a launch while a captive portal
//                   answers every address with 200 and its own page shows
//                   Kelvaro from the cache; then the portal is gone.
// First visit with the built site; then the same site with the version
// raised is deployed: in chromium once it will look for a new worker again by
// itself (it looks at most once a minute after its last look), so that its own
// look and the page's meet the new build; in firefox at once, so that the
// page's own look at each launch must find it. Launches (new tabs) until the
// new version shows, with the page's update note: at most two. Then the
// servers stop and the page still makes hello/123's password offline, as the
// new version.
//   node update.mjs BUILD_WEB_DIR [chromium|firefox]
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { BROWSERS, DEADLINE_MS, openPage } from './lib.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.join(here, '../..');
const web = path.resolve(process.argv[2] || path.join(source, 'build/web'));
// The built page's version (the project's, as its layout gives it) and the second build's.
const builtVersion = JSON.parse(fs.readFileSync(path.join(web, 'layout.json'), 'utf8')).version;
const NEW_VERSION = builtVersion === '9.99' ? '9.98' : '9.99';
const OLD = `Version ${builtVersion}`, NEW = `Version ${NEW_VERSION}`;
const browserName = process.argv[3] || 'chromium';
// Chromium looks for a new worker on a navigation at most once a minute
// (KELVARO_RECHECK_MS sets the wait by hand, to try the test quickly).
const RECHECK_MS = process.env.KELVARO_RECHECK_MS !== undefined ? Number(process.env.KELVARO_RECHECK_MS)
  : browserName === 'chromium' ? 65000 : 0;

// The second build: the same page with the version raised, put together by
// the build's own assembler from the built module.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvaro-update-'));
execFileSync('python3', [path.join(source, 'web/assemble.py'), '--wasm', path.join(web, 'wasm/kelvaro.wasm'),
  '--fields', path.join(web, 'fields.json'), '--contract', path.join(web, 'contract.json'),
  '--timings', path.join(web, 'sign_timings.json'),
  '--page', path.join(source, 'web/page'), '--icons', path.join(source, 'resources'), '--out', path.join(scratch, 'new'),
  '--version', NEW_VERSION]);
const readSite = (dir) => Object.fromEntries(fs.readdirSync(dir).map((name) => [name, fs.readFileSync(path.join(dir, name))]));
const oldSite = readSite(path.join(web, 'site'));
const newSite = readSite(path.join(scratch, 'new/site'));
assert.ok(oldSite['index.html'].toString().includes(OLD), 'the built site is not the page as it is now');

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.svg': 'image/svg+xml' };
const HOSTS = {
  'max-age': { headers: () => ({ 'Cache-Control': 'max-age=600' }), launch: '/' },
  'last-modified': { headers: (built) => ({ 'Last-Modified': built }), launch: '/' },
  'redirect': { headers: () => ({}), launch: '/index.html', redirect: true },
  'worker-first': { headers: () => ({ 'Cache-Control': 'max-age=600' }), launch: '/', workerFirst: true },
  'captive-portal': { headers: () => ({}), launch: '/', portal: true },
};
// What a captive portal answers to every address while it holds the network.
const PORTAL_PAGE = '<!DOCTYPE html><title>Hotel Wi-Fi</title><p>Sign in to use the Internet.</p>';

async function startHost(name, host) {
  const files = { ...oldSite };
  let built = 'Wed, 01 Jan 2020 00:00:00 GMT';
  const requests = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let file = url.pathname.slice(1) || 'index.html';
    requests.push(`${url.pathname} ${!(file in files) ? '' : files[file] === newSite[file] ? 'new' : 'old'}`);
    if (site.portal) {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
      response.end(PORTAL_PAGE);
      return;
    }
    if (host.redirect && url.pathname === '/index.html') {
      response.writeHead(301, { Location: '/' });
      response.end();
      return;
    }
    if (!(file in files)) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not here');
      return;
    }
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', ...host.headers(built) };
    if (headers['Last-Modified'] && request.headers['if-modified-since'] === headers['Last-Modified']) {
      response.writeHead(304, headers);
      response.end();
      return;
    }
    response.writeHead(200, headers);
    response.end(files[file]);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const site = {
    name, host, requests, origin: `http://127.0.0.1:${server.address().port}`, portal: false,
    deploy(names) {
      for (const n of names || Object.keys(newSite)) files[n] = newSite[n];
      built = 'Thu, 02 Jan 2020 00:00:00 GMT';
    },
    close: () => new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); }),
  };
  return site;
}

const version = (page) => page.$eval('#Label8', (el) => el.textContent);

async function launch(browser, site) {
  const page = await openPage(browser, site.origin + site.host.launch);
  page.site = site;
  return page;
}

// The first visit: the worker installed and in control.
async function firstVisit(browser, site) {
  const page = await launch(browser, site);
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active && registration.active.state === 'activated';
  }, { timeout: DEADLINE_MS, polling: 100 });
  assert.equal(await version(page), OLD);
  await page.close();
}

// Until the new version shows with its note; returns the launches it took.
async function launchUntilNew(browser, site) {
  for (let launches = 1; launches <= 2; launches++) {
    const page = await launch(browser, site);
    const shown = await version(page);
    if (shown === NEW) {
      await page.waitForFunction(() => {
        const note = document.getElementById('UpdateNote');
        return note && !note.hidden && note.textContent.length > 0;
      }, { timeout: DEADLINE_MS, polling: 100 }).catch(async () => {
        const state = await page.evaluate(async () => JSON.stringify({ keys: await caches.keys(),
          mark: await caches.match('updated').then((r) => r && r.text()), build: document.querySelector('meta[name="kelvaro-build"]')?.content }));
        throw new Error(`the new version shows no update note: ${state}; ${page.errors}`);
      });
      const note = await page.$eval('#UpdateNote', (el) => el.textContent);
      assert.deepEqual(page.errors, []);
      await page.close();
      return { launches, note };
    }
    assert.equal(shown, OLD);
    await page.close();
  }
  throw new Error(`still "${OLD}" after two launches; requests: ${site.requests.join(', ')}`);
}

async function offline(browser, site) {
  const page = await launch(browser, site);
  assert.equal(await version(page), NEW, 'offline, the page is not the new version');
  await page.click('#edtKey1');
  await page.type('#edtKey1', 'hello');
  await page.click('#edtKey2');
  await page.type('#edtKey2', '123');
  await page.click('#btnImagePwd');
  assert.equal(await page.$eval('#edtImgPwd', (el) => el.value), 'MhMwxZvZ');
  assert.deepEqual(page.errors, []);
  await page.close();
}

const sites = await Promise.all(Object.entries(HOSTS).map(([name, host]) => startHost(name, host)));
const browser = await BROWSERS[browserName].launch();
let failures = 0;
const each = async (step, body) => {
  const results = await Promise.allSettled(sites.map(body));
  results.forEach((r, i) => {
    if (r.status === 'rejected') {
      failures++;
      console.log(`FAIL ${sites[i].name}: ${step}: ${r.reason && r.reason.stack || r.reason}`);
    } else if (r.value) console.log(`PASS ${sites[i].name}: ${step}: ${r.value}`);
  });
};
try {
  await each('first visit', async (site) => { await firstVisit(browser, site); });
  await each('behind a captive portal', async (site) => {
    if (!site.host.portal) return;
    site.portal = true;
    try {
      const page = await launch(browser, site);
      assert.equal(await version(page), OLD);
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      site.portal = false;
    }
    return 'Kelvaro from the cache';
  });
  const visited = Date.now();
  if (RECHECK_MS > 0) {
    console.log(`waiting ${RECHECK_MS / 1000} s, until chromium looks for a new worker again`);
    await new Promise((resolve) => setTimeout(resolve, visited + RECHECK_MS - Date.now()));
  }
  await each('deploy', async (site) => {
    if (!site.host.workerFirst) { site.deploy(); return; }
    // Only the new worker is up: a launch lets the browser fetch it and
    // try to install it against the old files; then the rest arrives.
    site.deploy(['sw.js']);
    const seen = site.requests.length;
    const page = await launch(browser, site);
    const deadline = Date.now() + DEADLINE_MS;
    while (!site.requests.slice(seen).some((r, i, all) => r === '/sw.js new' && all.slice(i + 1).some((q) => /^\/(index\.html)? old$/.test(q)))) {
      if (Date.now() > deadline) throw new Error(`the new worker never fetched the old page: ${site.requests.slice(seen).join(', ')}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    await page.close();
    site.deploy();
  });
  await each('launches until the new version shows', async (site) => {
    const { launches, note } = await launchUntilNew(browser, site);
    return `${launches} launch${launches > 1 ? 'es' : ''}, note "${note}"`;
  });
  await Promise.all(sites.map((site) => site.close()));
  await each('offline', async (site) => { await offline(browser, site); return 'hello/123 gives MhMwxZvZ'; });
} finally {
  await browser.close();
  await Promise.all(sites.map((site) => site.close().catch(() => {})));
  fs.rmSync(scratch, { recursive: true, force: true });
}
console.log(failures ? `${failures} failures` : 'all passed');
process.exit(failures ? 1 : 0);
