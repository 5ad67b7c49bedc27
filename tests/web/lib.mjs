// What every browser test of the page needs: the browsers, a local server
// that counts what it is asked for, the golden rows, and waits for conditions.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

// Only a failure waits this long; a loaded machine can be slow.
export const DEADLINE_MS = Number(process.env.KELVARO_WEB_DEADLINE_MS) || 60000;

export const BROWSERS = {
  chromium: {
    executablePath: process.env.KELVARO_CHROMIUM || '/usr/lib/chromium/chromium',
    async launch() {
      const profile = mkdtempSync(join(tmpdir(), 'kelvaro-chromium-'));
      const browser = await puppeteer.launch({
        browser: 'chrome',
        executablePath: this.executablePath,
        headless: true,
        userDataDir: profile,
        protocolTimeout: DEADLINE_MS * 2,
        args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
          '--disable-component-update', '--disable-sync', '--lang=en-US'],
      });
      // Reading the clipboard back needs a grant in headless chromium.
      try {
        await browser.defaultBrowserContext().setPermission('*',
          { permission: { name: 'clipboard-read' }, state: 'granted' },
          { permission: { name: 'clipboard-write' }, state: 'granted' });
      } catch (error) {
        await browser.close();
        throw error;
      }
      const close = browser.close.bind(browser);
      browser.close = async () => {
        await close();
        rmSync(profile, { recursive: true, force: true, maxRetries: 10 });
      };
      return browser;
    },
  },
  firefox: {
    executablePath: process.env.KELVARO_FIREFOX || '/usr/bin/firefox-esr',
    // `touch`: a touch screen, as puppeteer cannot emulate one in firefox:
    // its only pointer coarse ((pointer: coarse) matches) and touch events on.
    async launch({ touch = false } = {}) {
      const touchPrefs = { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1, 'dom.w3c_touch_events.enabled': 1 };
      return puppeteer.launch({
        browser: 'firefox',
        executablePath: this.executablePath,
        headless: true,
        protocolTimeout: DEADLINE_MS * 2,
        extraPrefsFirefox: { 'intl.accept_languages': 'en-US', 'intl.locale.requested': 'en-US', ...(touch ? touchPrefs : {}) },
      });
    },
  },
};

// Serves the page and nothing else, and keeps every request it gets.
export async function startServer(pageFile) {
  const page = readFileSync(pageFile);
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    if (new URL(request.url, 'http://127.0.0.1').pathname === '/kelvaro.html') {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
      response.end(page);
    } else {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not here');
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    requests,
    url: (tag = '') => `${base}/kelvaro.html${tag ? `?${tag}` : ''}`,
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

export const fileUrl = (pageFile) => pathToFileURL(pageFile).href;

// The page's hints and refusal texts as the build took them from the
// window's sources: texts.json beside the built page.
export function pageTexts(pageFile) {
  return JSON.parse(readFileSync(join(dirname(pageFile), 'texts.json'), 'utf8'));
}

// Makes the page believe the browser's language is Japanese (before it loads).
export async function speakJapanese(page) {
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'languages', { get: () => ['ja-JP', 'ja'] });
    Object.defineProperty(navigator, 'language', { get: () => 'ja-JP' });
  });
}

// Opens the page in a new tab and waits until it answers: the engine is
// loaded once the page has put the focus on the left tab strip. `setup`
// runs on the new tab before the page loads, at the size of `viewport`.
export async function openPage(browser, url, { setup = null, viewport = { width: 800, height: 400 } } = {}) {
  const page = await browser.newPage();
  if (setup) await setup(page);
  // Script errors and any report that the page's Content-Security-Policy blocked something.
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error && error.message ? error.message : error)));
  page.on('console', (message) => {
    if (/Content.Security.Policy|securitypolicyviolation/i.test(message.text())) errors.push(message.text());
  });
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation',
      (event) => console.error(`securitypolicyviolation: ${event.violatedDirective} ${event.blockedURI}`));
  });
  page.errors = errors;
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load', timeout: DEADLINE_MS });
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'PageControl1',
    { timeout: DEADLINE_MS, polling: 20 });
  return page;
}

// Waits until `fn` in the page returns `expected` (compared as JSON), and
// fails with the last value seen.
export async function waitValue(page, fn, expected, ...args) {
  const want = JSON.stringify(expected);
  try {
    await page.waitForFunction(`(async () => JSON.stringify(await (${fn})(...${JSON.stringify(args)})) === ${JSON.stringify(want)})()`,
      { timeout: DEADLINE_MS, polling: 20 });
  } catch {
    const got = await page.evaluate(fn, ...args).catch((e) => `(unreadable: ${e.message})`);
    throw new Error(`expected ${want}, got ${JSON.stringify(got)}`);
  }
}

export const value = (page, id) => page.$eval(`#${id}`, (el) => el.value);
export const focusName = (page) => page.evaluate(() => (document.activeElement ? document.activeElement.id : ''));

// The golden rows: inputs and the promised outputs (tests/web/golden.mjs).
export { readGolden as goldenRows } from './golden.mjs';

// The text whose code page 932 bytes are `hex`, as the system's converter
// reads them; null when the bytes are no text a user can type.
export function textOfCp932(hex) {
  if (!hex) return '';
  try {
    const text = execFileSync('iconv', ['-f', 'CP932', '-t', 'UTF-8'], { input: Buffer.from(hex, 'hex'), stdio: ['pipe', 'pipe', 'ignore'] }).toString('utf8');
    return /[\u0000-\u001f\u007f]/.test(text) ? null : text;
  } catch {
    return null;
  }
}
