// Nothing typed or made stays in the page's WebAssembly memory. The module's
// memory is kept by wrapping WebAssembly before the page runs; after typing
// the keywords, after Generate and after Quit it must hold none of the
// keywords' code page 932 or UTF-16 bytes and none of the password's. Cases:
// ASCII keywords, a Japanese Keyword1, a Keyword1 of exactly 32 bytes (too
// long for a string's own room: it lives on the heap) with a password of
// 16, and Mode 2's random password of 8 and of 16. Each searched text must be absent from a fresh page, so that a
// match means the page left it.
//   node memory.mjs PAGE [--browser chromium|firefox]...
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { BROWSERS, DEADLINE_MS, fileUrl } from './lib.mjs';

const pageFile = path.resolve(process.argv[2]);
// The field table the page was built with (beside it: BUILD/web/fields.json).
const fieldTable = JSON.parse(fs.readFileSync(path.join(path.dirname(pageFile), 'fields.json'), 'utf8'));
const browsers = process.argv.slice(3).filter((a, i, all) => all[i - 1] === '--browser');

const cp932 = (text) => [...execFileSync('iconv', ['-f', 'UTF-8', '-t', 'CP932'], { input: text })];
const utf16 = (text) => [...Buffer.from(text, 'utf16le')];
const ascii = (text) => [...Buffer.from(text, 'latin1')];

const CASES = [
  { name: 'ASCII keywords', key1: 'correcthorsebattery', key2: '90817263' },
  { name: 'a Japanese Keyword1', key1: 'パスワード生成ツール', key2: '31415926' },
  { name: 'a Keyword1 of 32 bytes, a password of 16', key1: 'あいうえおかきくけこさしすせそた', key2: '27182818', length: '16' },
  { name: "Mode 2's random password", random: true },
  { name: "Mode 2's random password of 16", random: true, length: '16' },
  // The module looks at no more of a paste than the field can hold: its
  // memory stays the size it had on the fresh page.
  { name: 'a 10 MiB paste into Keyword1', paste: 10 << 20 },
];

// Runs before the page: keeps every WebAssembly memory the page makes or
// gets from an instance, and lets Quit's window.close() leave the tab open.
function keepMemories() {
  window.kelvaroMemories = [];
  const keep = (instance) => {
    for (const value of Object.values(instance.exports)) if (value instanceof WebAssembly.Memory) window.kelvaroMemories.push(value);
  };
  const Instance = WebAssembly.Instance;
  WebAssembly.Instance = function (module, imports) {
    const instance = new Instance(module, imports);
    keep(instance);
    return instance;
  };
  WebAssembly.Instance.prototype = Instance.prototype;
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = async (...args) => {
    const result = await instantiate(...args);
    keep(result.instance || result);
    return result;
  };
  const Memory = WebAssembly.Memory;
  WebAssembly.Memory = function (descriptor) {
    const memory = new Memory(descriptor);
    window.kelvaroMemories.push(memory);
    return memory;
  };
  WebAssembly.Memory.prototype = Memory.prototype;
  window.close = () => {};
}

// Where each byte string occurs in the kept memories.
function find(needles) {
  const found = {};
  for (const memory of window.kelvaroMemories) {
    const bytes = new Uint8Array(memory.buffer);
    for (const [what, needle] of Object.entries(needles)) {
      for (let at = bytes.indexOf(needle[0]); at !== -1 && at <= bytes.length - needle.length; at = bytes.indexOf(needle[0], at + 1)) {
        let i = 1;
        while (i < needle.length && bytes[at + i] === needle[i]) i++;
        if (i === needle.length) (found[what] ||= []).push(at);
      }
    }
  }
  return { memories: window.kelvaroMemories.length, found };
}

async function open(browser) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  await page.evaluateOnNewDocument(keepMemories);
  await page.goto(fileUrl(pageFile), { waitUntil: 'load', timeout: DEADLINE_MS });
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'PageControl1',
    { timeout: DEADLINE_MS, polling: 20 });
  return page;
}

async function scan(page, needles, when) {
  const { memories, found } = await page.evaluate(find, needles);
  assert.ok(memories > 0, 'no WebAssembly memory was kept');
  for (const [what, at] of Object.entries(found)) throw new Error(`${when}: ${what} at ${at.slice(0, 5).join(', ')}`);
}

// Each text whole, and a long one's every 8 bytes in a row too: an
// allocator writes its own bookkeeping over the start of a freed block.
const PIECE = 8;
const needlesOf = (texts) => Object.fromEntries(Object.entries(texts).flatMap(([what, text]) => {
  const list = [];
  for (const [form, bytes] of [['as UTF-16', utf16(text)], ['in code page 932', what === 'password' ? ascii(text) : cp932(text)]]) {
    list.push([`${what} ${form}`, bytes]);
    for (let at = 1; bytes.length >= 12 && at + PIECE <= bytes.length; at++)
      list.push([`${what} ${form}, bytes ${at}-${at + PIECE - 1}`, bytes.slice(at, at + PIECE)]);
  }
  return list;
}));

async function runCase(browser, c) {
  const page = await open(browser);
  const click = (id) => page.click(`#${id}`);
  let texts;
  if (c.length) {
    await page.$eval('#edtLen', (el) => { el.focus(); el.select(); });
    await page.keyboard.type(c.length);
    assert.equal(await page.$eval('#edtLen', (el) => el.value), c.length);
  }
  if (c.paste) {
    const size = () => page.evaluate(() => window.kelvaroMemories.reduce((sum, m) => sum + m.buffer.byteLength, 0));
    const fresh = await size();
    await click('edtKey1');
    await page.evaluate((n) => navigator.clipboard.writeText('x'.repeat(n)), c.paste);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyV');
    await page.keyboard.up('Control');
    const limit = fieldTable.fields.find((f) => f.control === 'edtKey1').maxBytes;
    await page.waitForFunction((n) => document.getElementById('edtKey1').value === 'x'.repeat(n),
      { timeout: DEADLINE_MS, polling: 20 }, limit);
    assert.equal(await size(), fresh, 'the module\'s memory grew with the paste');
    await page.close();
    return;
  }
  if (c.random) {
    await click('TabSheet2Tab');
    await click('btnRandomPwd');
    const password = await page.$eval('#edtRandomPwd', (el) => el.value);
    assert.ok(password.length >= 8, `no random password: "${password}"`);
    texts = { password };
    await scan(page, needlesOf(texts), 'after Generate');
  } else {
    texts = { Keyword1: c.key1, Keyword2: c.key2 };
    const fresh = await page.evaluate(find, needlesOf(texts));
    assert.deepEqual(fresh.found, {}, 'a fresh page already holds a searched text: choose another');
    await click('edtKey1');
    await page.type('#edtKey1', c.key1);
    await click('edtKey2');
    await page.type('#edtKey2', c.key2);
    assert.equal(await page.$eval('#edtKey1', (el) => el.value), c.key1);
    await scan(page, needlesOf(texts), 'after typing');
    await click('btnImagePwd');
    texts.password = await page.$eval('#edtImgPwd', (el) => el.value);
    assert.equal(texts.password.length, Number(c.length || 8));
    await scan(page, needlesOf(texts), 'after Generate');
  }
  await click('btnEnd');
  await page.waitForFunction(() => !document.getElementById('edtImgPwd').value && !document.getElementById('edtRandomPwd').value,
    { timeout: DEADLINE_MS, polling: 20 });
  await scan(page, needlesOf(texts), 'after Quit');
  assert.deepEqual(page.errors, []);
  await page.close();
}

let failures = 0;
for (const name of browsers.length ? browsers : ['chromium']) {
  const browser = await BROWSERS[name].launch();
  try {
    for (const c of CASES) {
      try {
        await runCase(browser, c);
        console.log(`PASS ${name}: ${c.name}`);
      } catch (error) {
        failures++;
        console.log(`FAIL ${name}: ${c.name}: ${error.message}`);
      }
    }
  } finally {
    await browser.close();
  }
}
console.log(failures ? `${failures} failures` : 'all passed');
process.exit(failures ? 1 : 0);
