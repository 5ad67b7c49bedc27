// What the page adds beside the window: its phone layout and touch, its
// markup checked by axe-core, the refusal tip, what it says without
// WebAssembly or JavaScript, its Content-Security-Policy, and the focus cue.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { chord, clipboardText, putOnClipboard } from './user.mjs';
import { BROWSERS, DEADLINE_MS, openPage, speakJapanese, startServer, waitValue } from './lib.mjs';

const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// Sizes in CSS pixels. puppeteer emulates a touch screen in chromium only;
// firefox gets the sizes, where its pointer stays a mouse.
const PHONES = [
  // width, height, the password's controls all on the first screen
  [360, 640, true], [390, 844, true], [640, 360, false], [844, 390, false],
];
// Touch screens wider than the window where its scaled design would give
// targets under 44 px (a check box is 17 design px high): the phone layout
// too. Both browsers, firefox as a touch screen of its own (touchBrowser).
const SMALL_TABLETS = [[480, 800], [1024, 768], [1144, 900], [1400, 644]];
const FIRST_SCREEN = ['edtKey1', 'edtKey2', 'btnImagePwd', 'edtImgPwd', 'btnCopyImgPwd'];
const MODE1_STOPS = ['PageControl1', 'edtKey1', 'edtKey2', 'edtImgPwd', 'btnImagePwd', 'btnCopyImgPwd', 'PageControl2',
  'chkUpperCase', 'chkLowerCase', 'chkNumber', 'edtLen', 'chkToolTip', 'btnEnd'];

const ready = (page) => page.waitForFunction(() => document.activeElement && document.activeElement.id === 'PageControl1',
  { timeout: DEADLINE_MS, polling: 20 });

async function openSized(ctx, width, height, setup = null) {
  const touch = ctx.name === 'chromium';
  return openPage(ctx.browser, ctx.fileUrl, { setup, viewport: { width, height, deviceScaleFactor: 3, isMobile: touch, hasTouch: touch } });
}

// Every shown control's touch target (a check box's is its caption, a tab
// strip's its tabs) and text size, sideways scrolling, and where the first
// screen ends.
function measure() {
  const box = (el) => el.getBoundingClientRect();
  const shown = (el) => !el.closest('[hidden]') && box(el).width > 0;
  const targets = [...document.querySelectorAll('#Form1 input, #Form1 button, #Form1 .tab')].filter(shown).map((el) => {
    const target = el.type === 'checkbox' ? el.closest('label') : el;
    const r = box(target);
    return { id: el.id || el.textContent.trim(), width: r.width, height: r.height };
  }).concat([...document.querySelectorAll('#Form1 label.check')].map((label) => {
    const r = box(label);
    return { id: label.querySelector('input').id, width: r.width, height: r.height };
  }));
  const texts = [...document.querySelectorAll('#Form1 *')].filter((el) => shown(el) && el.id !== 'RefusalTip'
    && [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim()))
    .concat([...document.querySelectorAll('#Form1 input[type=text]')].filter(shown))
    .map((el) => ({ id: el.id || el.textContent.trim().slice(0, 20), size: parseFloat(getComputedStyle(el).fontSize) }));
  return {
    targets, texts,
    scrollWidth: document.documentElement.scrollWidth, width: window.innerWidth, height: window.innerHeight,
    bottoms: Object.fromEntries(['edtKey1', 'edtKey2', 'btnImagePwd', 'edtImgPwd', 'btnCopyImgPwd'].map((id) => [id, box(document.getElementById(id)).bottom])),
  };
}

export async function phone(ctx) {
  const touch = ctx.name === 'chromium';
  const notes = [];
  for (const [width, height, firstScreen] of PHONES) {
    // A screen on its side is a phone only to a touch screen.
    if (!touch && width >= 442) continue;
    const page = await openSized(ctx, width, height);
    const where = `${width}×${height}`;
    try {
      const m = await page.evaluate(measure);
      assert.ok(m.scrollWidth <= m.width, `${where}: the page scrolls sideways (${m.scrollWidth} > ${m.width})`);
      const small = m.targets.filter((t) => t.width < 44 || t.height < 44);
      assert.deepEqual(small, [], `${where}: targets under 44×44`);
      const tiny = m.texts.filter((t) => t.size < 16);
      assert.deepEqual(tiny, [], `${where}: text under 16 px`);
      if (firstScreen) {
        for (const id of FIRST_SCREEN) assert.ok(m.bottoms[id] <= m.height, `${where}: ${id} ends at ${m.bottoms[id]}, below the first screen`);
        // The program's name too, above the password's controls.
        const name = await page.evaluate(() => [Label7.getBoundingClientRect().top, Label7.getBoundingClientRect().bottom,
          edtKey1.getBoundingClientRect().top]);
        assert.ok(name[0] >= 0 && name[1] <= name[2], `${where}: the name "Kelvaro" at ${name[0]}..${name[1]}, Keyword1 at ${name[2]}`);
      }
      const minTarget = Math.min(...m.targets.map((t) => Math.min(t.width, t.height)));
      notes.push(`${where}: smallest target ${Math.round(minTarget)} px, Copy ends at ${Math.round(m.bottoms.btnCopyImgPwd)}`);

      if (width === 360) {
        // The same stops in the same order as at the window's own size.
        const stops = ['PageControl1'];
        for (let i = 1; i < MODE1_STOPS.length; i++) {
          await page.keyboard.press('Tab');
          stops.push(await page.evaluate(() => document.activeElement.id));
        }
        assert.deepEqual(stops, MODE1_STOPS, `${where}: tab order`);
      }
      if (touch && firstScreen) {
        // A thumb makes the check password: taps and the phone's keyboard.
        await page.tap('#edtKey1');
        await page.keyboard.type('hello');
        await page.tap('#edtKey2');
        await page.keyboard.type('123');
        await page.tap('#btnImagePwd');
        await waitValue(page, () => edtImgPwd.value, 'MhMwxZvZ');
        await putOnClipboard(page, 'kept');
        await page.tap('#btnCopyImgPwd');
        await waitValue(page, () => navigator.clipboard.readText(), 'MhMwxZvZ');
        await page.tap('#edtImgPwd');
        await waitValue(page, () => [document.activeElement.id, edtImgPwd.selectionStart, edtImgPwd.selectionEnd], ['edtImgPwd', 0, 8]);
        // Hints on touch: "Show hint" shows its own when touched; ticked, a touched control shows its hint, which goes after its time.
        const hintShown = () => (Hint.hidden ? '' : Hint.textContent);
        await page.tap('label.at-chkToolTip');
        await waitValue(page, hintShown, ctx.texts.hints.chkToolTip[1]);
        assert.equal(await page.evaluate(() => chkToolTip.checked), true);
        await page.tap('#edtKey2');
        await waitValue(page, hintShown, ctx.texts.hints.edtKey2[1]);
        await waitValue(page, hintShown, '');
      }
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  }
  // At the window's own width it keeps its places and sizes; one pixel less, the phone layout.
  for (const [width, phoneLayout] of [[442, false], [441, true]]) {
    const page = await ctx.browser.newPage();
    try {
      await page.setViewport({ width, height: 700 });
      await page.goto(ctx.fileUrl);
      await ready(page);
      const form = await page.$eval('#Form1', (el) => [el.getBoundingClientRect().width, el.getBoundingClientRect().height, edtKey1.getBoundingClientRect().height]);
      if (phoneLayout) assert.equal(form[2], 44, `${width} px: Keyword1's height`);
      else assert.deepEqual(form, [442, 249, 20], `${width} px: the window's size and Keyword1's height`);
    } finally {
      await page.close();
    }
  }
  // Touch screens in both browsers: a small tablet or a phone on its side has
  // the phone layout, where a label's tap focuses its field; a large tablet
  // the window's design scaled up to fill the screen, by the smaller of the
  // two ratios (1145 / 442 here, to three places), every target 44 px or
  // more. A mouse screen of those sizes keeps the design's size (the layout case).
  const tablets = await touchBrowser(ctx);
  try {
    for (const [width, height] of SMALL_TABLETS) {
      const page = await openPage(tablets, ctx.fileUrl, { viewport: { width, height, deviceScaleFactor: 2, isMobile: touch, hasTouch: touch } });
      const where = `${width}×${height} touch`;
      try {
        assert.equal(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), true, `${where}: a touch screen`);
        const m = await page.evaluate(measure);
        assert.deepEqual(m.targets.filter((t) => t.width < 44 || t.height < 44), [], `${where}: targets under 44×44`);
        assert.deepEqual(m.texts.filter((t) => t.size < 16), [], `${where}: text under 16 px`);
        assert.equal(await page.evaluate(() => edtKey1.getBoundingClientRect().height), 44, `${where}: Keyword1's height`);
        // A tap on each field's label focuses that field.
        for (const [label, field] of [['Label2', 'edtKey2'], ['Label1', 'edtKey1'], ['Label3', 'edtImgPwd']]) {
          await page.tap(`#${label}`);
          await waitValue(page, () => document.activeElement.id, field);
        }
        assert.deepEqual(page.errors, []);
      } finally {
        await page.close();
      }
    }
    notes.push(`${SMALL_TABLETS.map(([w, h]) => `${w}×${h}`).join(', ')} touch: the phone layout, labels focus their fields`);
    const page = await openPage(tablets, ctx.fileUrl, { viewport: { width: 1145, height: 900, deviceScaleFactor: 2, isMobile: touch, hasTouch: touch } });
    try {
      const size = await page.evaluate(() => [Form1.getBoundingClientRect().width, Form1.getBoundingClientRect().height]);
      assert.deepEqual(size.map(Math.round), [Math.round(442 * 2.59), Math.round(249 * 2.59)], '1145×900, touch');
      const m = await page.evaluate(measure);
      assert.deepEqual(m.targets.filter((t) => t.width < 44 || t.height < 44), [], '1145×900 touch: targets under 44×44');
    } finally {
      await page.close();
    }
    notes.push('1145×900 touch: scaled 2.59');
  } finally {
    if (tablets !== ctx.browser) await tablets.close();
  }
  // With a mouse, a label's click leaves the focus where it was, as in the window.
  const page = await openPage(ctx.browser, ctx.fileUrl, { viewport: { width: 800, height: 400 } });
  try {
    await page.click('#Label2');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'PageControl1', 'a click on Label2 with a mouse');
  } finally {
    await page.close();
  }
  return notes.join('; ');
}

// A browser that is a touch screen: chromium's own (puppeteer emulates touch
// per tab), firefox launched as one.
async function touchBrowser(ctx) {
  return ctx.name === 'firefox' ? BROWSERS.firefox.launch({ touch: true }) : ctx.browser;
}

// axe-core finds nothing at the window's own size and at both phone sizes.
export async function axe(ctx) {
  const notes = [];
  const failures = [];
  for (const [width, height] of [[1024, 600], [360, 640], [390, 844]]) {
    const page = width < 442 ? await openSized(ctx, width, height) : await openPage(ctx.browser, ctx.fileUrl);
    try {
      if (width >= 442) await page.setViewport({ width, height });
      await page.evaluate(AXE);
      const result = await page.evaluate(async () => {
        const r = await axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21aa', 'wcag22aa', 'best-practice'] } });
        return { passes: r.passes.length, violations: r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`) };
      });
      for (const v of result.violations) failures.push(`${width}×${height}: ${v}`);
      notes.push(`${width}×${height}: ${result.violations.length} violations, ${result.passes} rules passed`);
    } finally {
      await page.close();
    }
  }
  assert.deepEqual(failures, []);
  return notes.join('; ');
}

// The refusal tip: the window's text for each cause, in both languages,
// under the field, as an alert; gone at the next key (a modifier alone is
// none) or a click.
const REFUSALS = [
  // name, field, how (type | paste), text, cause, the field's text after
  ['a character without a code typed', 'edtKey1', 'type', 'é', 'noCode', ''],
  ['a 54-character paste cut to 32 bytes', 'edtKey1', 'paste', 'abcdefghijklmnopqrstuvwxyz'.repeat(2) + '01', 'tooLong', 'abcdefghijklmnopqrstuvwxyzabcdef'],
  ['Keyword2 typed past its 8 bytes', 'edtKey2', 'type', '123456789', 'tooLong', '12345678'],
  ['a line break pasted', 'edtKey1', 'paste', 'abc\ndef', 'lineBreak', 'abc'],
  ['a NUL pasted', 'edtKey1', 'paste', 'abc\u0000def', 'nul', 'abc'],
];

export async function refusalTip(ctx) {
  const failures = [];
  let shown = 0;
  const tipState = () => {
    const tip = document.getElementById('RefusalTip');
    const r = tip.getBoundingClientRect();
    return tip.textContent ? [tip.textContent, tip.lang, tip.getAttribute('role'), r.width > 20 && r.height > 8] : '';
  };
  for (const [language, index] of [['en', 1], ['ja', 0]]) {
    const page = await openPage(ctx.browser, ctx.fileUrl, { setup: language === 'ja' ? speakJapanese : null });
    try {
      for (const [name, field, how, text, cause, after] of REFUSALS) {
        const expected = ctx.texts.refusals[cause][index].replace('%1', String(ctx.texts.maxBytes[field]));
        try {
          await page.click(`#${field}`);
          await chord(page, 'Control+A');
          await page.keyboard.press('Backspace');
          await page.keyboard.type('a');
          await page.keyboard.press('Backspace');
          assert.equal(await page.evaluate(tipState), '', 'a tip before anything was refused');
          if (how === 'type') {
            await page.keyboard.type(text);
          } else {
            await putOnClipboard(page, text);
            // Firefox's clipboard drops a NUL itself: nothing is refused then.
            if ((await clipboardText(page)) !== text) continue;
            await chord(page, 'Control+KeyV');
          }
          await waitValue(page, (id) => document.getElementById(id).value, after, field);
          await waitValue(page, tipState, [expected, language, 'alert', true]);
          shown++;
          // A modifier alone leaves it; the next key takes it away.
          await page.keyboard.press('Shift');
          assert.deepEqual(await page.evaluate(tipState), [expected, language, 'alert', true], 'Shift alone');
          await page.keyboard.press('End');
          await waitValue(page, tipState, '');
        } catch (error) {
          failures.push(`${language}, ${name}: ${error.message}`);
        }
      }
      // A click (a tap) takes it away too.
      await page.click('#edtKey1');
      await page.keyboard.type('é');
      await waitValue(page, (t) => document.getElementById('RefusalTip').textContent === t, true, ctx.texts.refusals.noCode[index]);
      await page.click('#Label7');
      await waitValue(page, tipState, '');
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  }
  assert.deepEqual(failures, []);
  return `${shown} tips shown`;
}

// Without WebAssembly, with a module that does not compile, and without
// JavaScript: a message, and fields that take nothing.
export async function withoutEngine(ctx) {
  const variants = [
    ['without WebAssembly', (page) => page.evaluateOnNewDocument(() => { delete window.WebAssembly; }), '#Message', /WebAssembly, which this browser does not offer/],
    ['a module that does not compile', (page) => page.evaluateOnNewDocument(() => {
      WebAssembly.Module = function () { throw new WebAssembly.CompileError('refused'); };
      WebAssembly.instantiate = () => Promise.reject(new WebAssembly.CompileError('refused'));
    }), '#Message', /engine did not start in this browser \(CompileError\)/],
    ['without JavaScript', (page) => page.setJavaScriptEnabled(false), 'noscript p', /JavaScript and WebAssembly, which are off here/],
  ];
  const notes = [];
  for (const [name, setup, selector, says] of variants) {
    const page = await ctx.browser.newPage();
    try {
      try {
        await setup(page);
      } catch (error) {
        notes.push(`${name}: not in this browser's driver (${error.message.split('\n')[0]})`);
        continue;
      }
      await page.setViewport({ width: 800, height: 400 });
      await page.goto(ctx.fileUrl, { waitUntil: 'load' });
      await page.waitForFunction((s) => { const el = document.querySelector(s); return el && el.getBoundingClientRect().height > 0 && el.textContent; },
        { timeout: DEADLINE_MS, polling: 50 }, selector);
      const state = await page.evaluate((s) => ({
        says: document.querySelector(s).textContent,
        enabled: [...document.querySelectorAll('#Form1 input, #Form1 button')].filter((el) => !el.disabled).map((el) => el.id),
      }), selector);
      assert.match(state.says, says, name);
      assert.deepEqual(state.enabled, [], `${name}: enabled controls`);
      await page.click('#edtKey1').catch(() => {});
      await page.keyboard.type('abc');
      await page.keyboard.press('Enter');
      assert.deepEqual(await page.evaluate(() => [edtKey1.value, edtImgPwd.value]), ['', ''], `${name}: the fields took text`);
      notes.push(`${name}: said so`);
    } finally {
      await page.close();
    }
  }
  return notes.join('; ');
}

// The policy: nothing submitted, no base taken; both pages carry it.
export async function policy(ctx) {
  const site = readFileSync(join(dirname(ctx.pageFile), 'site', 'index.html'), 'utf8');
  for (const [name, html] of [['kelvaro.html', readFileSync(ctx.pageFile, 'utf8')], ['site/index.html', site]]) {
    const csp = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(html)[1].replace(/&#x27;/g, "'");
    for (const directive of ["default-src 'none'", "form-action 'none'", "base-uri 'none'"]) {
      assert.ok(csp.split(/;\s*/).includes(directive), `${name}: no ${directive} in ${csp}`);
    }
    assert.doesNotMatch(csp, /'unsafe-inline'|'unsafe-eval'/, `${name}: ${csp}`);
  }
  const server = await startServer(ctx.pageFile);
  try {
    const page = await openPage(ctx.browser, server.url());
    const url = server.url('submitted');
    await page.evaluate((action) => {
      const base = document.createElement('base');
      base.href = action.replace(/kelvaro\.html.*/, 'elsewhere/');
      document.head.append(base);
      const form = document.createElement('form');
      form.method = 'get';
      form.action = action;
      document.body.append(form);
      try {
        form.submit();
      } catch {
        // firefox throws where chromium reports only
      }
    }, url);
    const reported = () => page.errors.filter((e) => /securitypolicyviolation: (form-action|base-uri)/.test(e)).map((e) => e.split(' ')[1]).sort();
    const started = Date.now();
    while (reported().length < 2 && Date.now() - started < DEADLINE_MS) await new Promise((r) => setTimeout(r, 50));
    assert.deepEqual(reported(), ['base-uri', 'form-action']);
    assert.equal(await page.evaluate(() => document.baseURI === location.href), true, 'the base was taken');
    // A second load is a sure mark that whatever the first asked for has arrived.
    await page.goto(server.url('end'), { waitUntil: 'load' });
    await page.close();
    assert.deepEqual(server.requests, ['/kelvaro.html', '/kelvaro.html?end']);
  } finally {
    await server.close();
  }
}

// A focused tab strip shows it on its shown tab, from the start on; another focus does not.
export async function focusCue(ctx) {
  const page = await openPage(ctx.browser, ctx.fileUrl);
  const cues = () => page.evaluate(() => [document.activeElement.id, ...['TabSheet1Tab', 'TabSheet2Tab', 'TabSheet3Tab'].map((id) => {
    const tab = document.getElementById(id);
    const caption = getComputedStyle(tab.querySelector('.cap'));
    return caption.outlineStyle !== 'none' && parseFloat(caption.outlineWidth) > 0 && getComputedStyle(tab).boxShadow !== 'none';
  })]);
  try {
    assert.deepEqual(await cues(), ['PageControl1', true, false, false], 'at start');
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await cues(), ['PageControl1', false, true, false], 'Mode 2');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Tab');
    assert.deepEqual(await cues(), ['edtKey1', false, false, false], 'on Keyword1');
    await chord(page, 'Shift+Tab');
    assert.deepEqual(await cues(), ['PageControl1', true, false, false], 'back on the strip');
  } finally {
    await page.close();
  }
}
