// The page in headless chromium, for scripts/bench-web.sh: navigation to the
// first password, against a trivial page that makes its "password" with no
// engine at all, in the same run; the engine's time per image password; a
// keystroke; and a paste through the clipboard against a plain input.
//   node scripts/bench-web.mjs PAGE RUNS
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';
import {fileURLToPath, pathToFileURL} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../tests/web/package.json'));
const puppeteer = require('puppeteer-core');
const [pageFile, runsText] = process.argv.slice(2);
const runs = Number(runsText || 61);  // scripts/bench-web.sh's default too

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvaro-bench-'));
const trivialScript = 'document.getElementById("btnImagePwd").onclick=()=>{document.getElementById("edtImgPwd").value=' +
  'document.getElementById("edtKey1").value+document.getElementById("edtKey2").value;};';
const trivial = path.join(scratch, 'trivial.html');
fs.writeFileSync(trivial, '<!doctype html><html><head><meta charset="utf-8"><title>t</title></head><body>' +
  '<input id="edtKey1"><input id="edtKey2"><button id="btnImagePwd">G</button><input id="edtImgPwd">' +
  `<script>${trivialScript}</script></body></html>`);
// The page's own markup and style with the trivial page's script instead of
// its own (no engine, no window rules; its controls enabled, its policy
// allowing that script): what the page costs before its script runs.
const markup = path.join(scratch, 'markup.html');
{
  const html = fs.readFileSync(pageFile, 'utf8');
  const hash = `sha256-${crypto.createHash('sha256').update(trivialScript).digest('base64')}`;
  const script = html.match(/<script>[\s\S]*?<\/script>/)[0];
  const own = html.match(/script-src (sha256-[A-Za-z0-9+/=]+|&#x27;sha256-[A-Za-z0-9+/=]+)/)[0].replace(/^script-src (&#x27;)?/, '');
  fs.writeFileSync(markup, html.replace(script, `<script>${trivialScript}</script>`).replace(own, hash)
    .replace(/ disabled(?=[ >])/g, ''));
}

// From the parsed document on, press Generate in every task until a password
// shows; the time is from the start of the navigation.
const probe = () => {
  document.addEventListener('DOMContentLoaded', () => {
    const $ = id => document.getElementById(id);
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      if (!$('edtKey1').value) { $('edtKey1').value = 'hello'; $('edtKey2').value = '123'; }
      $('btnImagePwd').click();
      if ($('edtImgPwd').value) window.firstPassword = performance.now();
      else channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);
  });
};

const profile = fs.mkdtempSync(path.join(scratch, 'profile-'));
const browser = await puppeteer.launch({
  browser: 'chrome', executablePath: process.env.KELVARO_CHROMIUM || '/usr/lib/chromium/chromium', headless: true,
  userDataDir: profile, args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  // The paste benchmark writes the clipboard.
  await browser.defaultBrowserContext().setPermission('*',
    {permission: {name: 'clipboard-read'}, state: 'granted'}, {permission: {name: 'clipboard-write'}, state: 'granted'});
  const tab = await browser.newPage();
  await tab.evaluateOnNewDocument(probe);
  const times = {page: [], markup: [], trivial: []};
  for (let i = 0; i < runs + 2; i++) {
    for (const [name, file] of [['page', pageFile], ['markup', markup], ['trivial', trivial]]) {
      await tab.goto(pathToFileURL(path.resolve(file)).href, {waitUntil: 'load'});
      await tab.waitForFunction(() => window.firstPassword !== undefined, {timeout: 60000, polling: 10});
      if (i >= 2) times[name].push(await tab.evaluate(() => window.firstPassword));  // two to warm up
    }
  }
  const median = a => a.sort((x, y) => x - y)[a.length >> 1];

  await tab.goto(pathToFileURL(path.resolve(pageFile)).href, {waitUntil: 'load'});
  // The page keeps its engine to itself: a second one from the loader as the
  // page inlines it (BUILD/web/loader.js, beside the page).
  await tab.evaluate(fs.readFileSync(path.join(path.dirname(pageFile), 'loader.js'), 'utf8') +
    '\nwindow.loadKelvaroEngine = loadKelvaroEngine;');
  // Per password, best of five rounds: from the texts, and from the fields' bytes.
  const [engineNs, bytesNs] = await tab.evaluate(async () => {
    const engine = await window.loadKelvaroEngine();
    const s = {key1: 'correct horse battery', key2: '20261215', length: '16', upper: true, lower: true, digits: true};
    const bytes = t => [...t].map(c => c.charCodeAt(0));
    const b = {...s, key1: bytes(s.key1), key2: bytes(s.key2), length: bytes(s.length)};
    const n = 20000;
    const time = make => {
      let best = Infinity;
      for (let round = 0; round < 5; round++) {
        const start = performance.now();
        for (let i = 0; i < n; i++) make();
        best = Math.min(best, (performance.now() - start) / n * 1e6);
      }
      return best;
    };
    return [time(() => engine.imagePassword(s)), time(() => engine.checks.imagePasswordFromBytes(b))];
  });
  // One keystroke into Keyword2 (a digit typed, then taken back), as the
  // page handles it (the field rules through the engine): on a fresh page
  // and on one that took a 1 MB paste into Keyword1, in two tabs measured
  // in turns so that both see the same load; the median round of each.
  const keyTab = async paste => {
    const t = await browser.newPage();
    await t.evaluateOnNewDocument(probe);
    await t.goto(pathToFileURL(path.resolve(pageFile)).href, {waitUntil: 'load'});
    await t.waitForFunction(() => window.firstPassword !== undefined, {timeout: 60000, polling: 10});
    await t.evaluate(paste => {
      const field = id => { const f = document.getElementById(id); f.focus(); return f; };
      field('edtKey1').value = '';
      if (paste) document.execCommand('insertText', false, 'x'.repeat(1 << 20));
      field('edtKey2').value = '';
    }, paste);
    return t;
  };
  const keyRound = t => t.evaluate(() => {
    const key2 = document.getElementById('edtKey2');
    key2.focus();
    const start = performance.now();
    for (let i = 0; i < 50; i++) {
      document.execCommand('insertText', false, String(i % 10));
      document.execCommand('delete');
    }
    const time = (performance.now() - start) / 100;
    if (key2.value !== '') throw new Error('the keystrokes did not reach Keyword2');
    return time;
  });
  const keyTabs = [await keyTab(false), await keyTab(true)];
  const keyTimes = [[], []];
  for (let round = 0; round < 2 + 15; round++) {
    for (const i of [0, 1]) {
      await keyTabs[i].bringToFront();
      const time = await keyRound(keyTabs[i]);
      if (round >= 2) keyTimes[i].push(time);
    }
  }
  const [keyFresh, keyAfterPaste] = keyTimes.map(median);

  // A paste of 1 MiB and of 10 MiB characters as Ctrl+V makes it, from the
  // clipboard, into Keyword1 and into a plain input with maxlength="32" on
  // the same page, in turns: from the key to the field's input event.
  const pasteTab = await browser.newPage();
  await pasteTab.goto(pathToFileURL(path.resolve(pageFile)).href, {waitUntil: 'load'});
  await pasteTab.waitForFunction(() => !document.getElementById('edtKey1').disabled, {timeout: 60000, polling: 10});
  await pasteTab.evaluate(() => {
    const plain = document.createElement('input');
    plain.id = 'plain';
    plain.maxLength = 32;
    document.body.append(plain);
    for (const id of ['plain', 'edtKey1']) {
      const field = document.getElementById(id);
      field.addEventListener('keydown', (event) => { if (event.key === 'v') window.pasteStart = performance.now(); }, true);
      field.addEventListener('input', () => { window.pasteEnd = performance.now(); });
    }
  });
  const pasteOnce = async (id, size) => {
    await pasteTab.evaluate((id) => {
      const field = document.getElementById(id);
      field.focus();
      field.select();
      window.pasteEnd = undefined;
    }, id);
    await pasteTab.keyboard.down('Control');
    await pasteTab.keyboard.press('KeyV');
    await pasteTab.keyboard.up('Control');
    await pasteTab.waitForFunction(() => window.pasteEnd !== undefined, {timeout: 60000, polling: 5});
    const [time, value] = await pasteTab.evaluate((id) => [window.pasteEnd - window.pasteStart,
      document.getElementById(id).value], id);
    if (value !== 'x'.repeat(32)) throw new Error(`the ${size} MiB paste left ${value.length} characters in ${id}`);
    return time;
  };
  const paste = {};
  for (const size of [1, 10]) {
    await pasteTab.evaluate((n) => navigator.clipboard.writeText('x'.repeat(n)), size << 20);
    const pasteTimes = {edtKey1: [], plain: []};
    for (let round = 0; round < 2 + 9; round++) {
      for (const id of ['edtKey1', 'plain']) {
        const time = await pasteOnce(id, size);
        if (round >= 2) pasteTimes[id].push(time);
      }
    }
    paste[size] = {kelvaro: median(pasteTimes.edtKey1), plain: median(pasteTimes.plain)};
  }
  console.log(JSON.stringify({page: median(times.page), markup: median(times.markup), trivial: median(times.trivial), engineNs, bytesNs,
                              keyFresh, keyAfterPaste, paste, runs, version: await browser.version()}));
} finally {
  await browser.close();
  fs.rmSync(scratch, {recursive: true, force: true});
}
