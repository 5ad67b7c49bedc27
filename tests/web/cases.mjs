// The page as a user meets it, in one browser: passwords typed in, the
// keyboard rules, the field rules, Copy, hints, names and roles, requests.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { DESIGN_CLIENT, DESIGN_CONTROLS, designTabCycle } from './design.mjs';
import { DEADLINE_MS, focusName, goldenRows, openPage, speakJapanese, startServer, textOfCp932, value, waitValue } from './lib.mjs';
import { chord, clipboardText, putOnClipboard, typeAt } from './user.mjs';

// ---- What a user does.

// The length field has no accelerator: a click, then Ctrl+A.
async function typeLength(page, text) {
  await page.click('#edtLen');
  await chord(page, 'Control+A');
  if (text === '') await page.keyboard.press('Backspace');
  else await page.keyboard.type(text);
}

async function setBox(page, id, ticked) {
  if ((await page.$eval(`#${id}`, (el) => el.checked)) !== ticked) await page.click(`#${id}`);
}

async function showMode(page, mode) {
  await page.click(mode === 1 ? '#TabSheet1Tab' : '#TabSheet2Tab');
}

// Puts the focus on a control as the test's starting point.
const focusOn = (page, id) => page.$eval(`#${id}`, (el) => el.focus());

// ---- The cases. Each takes a context: { browser, name, url(tag), golden, server }.

// Every golden row typed in, alternately over file:// and http://. Quit
// (Alt+Q) before each row clears every field and puts the page back to its
// start, so that the password must come from this row's Enter. (Each tab has
// a page behind it in its history, so that the browser keeps it open.)
export async function goldenRowsTyped(ctx) {
  const rows = goldenRows(ctx.golden);
  const pages = [];
  for (const url of [ctx.fileUrl, ctx.url('golden')]) {
    const page = await openPage(ctx.browser, url);
    await page.evaluate(() => history.pushState(null, '', location.href));
    pages.push(page);
  }
  const failures = [];
  let typed = 0;
  let front = null;
  try {
    // The even rows in the first tab, then the odd ones in the second: a tab
    // in the background may wait for its turn.
    for (const [i, row] of [...rows.entries()].sort(([a], [b]) => (a % 2) - (b % 2) || a - b)) {
      const key1 = textOfCp932(row.key1Hex);
      // Bytes that are no text (a control byte, a byte without a character),
      // a tab, which moves the focus, and texts longer than their field cannot be typed.
      if (key1 === null || /[\u0000-\u001f]/.test(row.key2 + row.length) || row.key2.length > ctx.texts.maxBytes.edtKey2 ||
          row.length.length > ctx.texts.maxBytes.edtLen) continue;
      const page = pages[i % 2];
      try {
        if (page !== front) await page.bringToFront();
        front = page;
        await chord(page, 'Alt+Q');
        await waitValue(page, () => [edtKey1.value, edtKey2.value, edtImgPwd.value, edtLen.value, chkUpperCase.checked,
          chkLowerCase.checked, chkNumber.checked], ['', '', '', '8', true, true, true]);
        await setBox(page, 'chkUpperCase', row.upper);
        await setBox(page, 'chkLowerCase', row.lower);
        await setBox(page, 'chkNumber', row.digits);
        if (row.length !== '8') await typeLength(page, row.length);
        if (key1) await typeAt(page, 'Alt+1', key1);
        if (row.key2) await typeAt(page, 'Alt+2', row.key2);
        await waitValue(page, () => [edtKey1.value, edtKey2.value, edtLen.value], [key1, row.key2, row.length]);
        await page.keyboard.press('Enter');
        await waitValue(page, () => [edtImgPwd.value, edtKey2.value, edtLen.value, chkNumber.checked],
          [row.password, row.key2Shown, row.lengthShown, row.digitsAfter]);
        typed++;
      } catch (error) {
        failures.push(`row ${i + 1} (${row.description}, ${row.key1Hex || '-'} / ${JSON.stringify(row.key2)}): ${error.message}`);
      }
    }
  } finally {
    for (const page of pages) await page.close();
  }
  assert.deepEqual(failures, []);
  assert.ok(typed >= rows.length - 12, `only ${typed} of ${rows.length} rows could be typed`);
  return `${typed} of ${rows.length} rows typed`;
}

// The window's start state, and Enter at once makes the image password.
export async function startState(ctx) {
  const page = await openPage(ctx.browser, ctx.fileUrl);
  try {
    const state = await page.evaluate(() => ({
      shown: [TabSheet1.hidden, TabSheet2.hidden, TabSheet3.hidden],
      boxes: [chkUpperCase.checked, chkLowerCase.checked, chkNumber.checked, chkToolTip.checked],
      fields: [edtKey1.value, edtKey2.value, edtImgPwd.value, edtRandomPwd.value, edtLen.value],
      readOnly: [edtImgPwd.readOnly, edtRandomPwd.readOnly],
      focus: document.activeElement.id,
      title: document.title,
    }));
    assert.deepEqual(state, {
      shown: [false, true, false], boxes: [true, true, true, false], fields: ['', '', '', '', '8'],
      readOnly: [true, true], focus: 'PageControl1', title: 'Kelvaro',
    });
    await page.keyboard.press('Enter');
    await waitValue(page, () => [edtImgPwd.value, edtKey2.value], ['AAAAAAAA', '0']);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
}

// The controls at their design places and sizes, with their captions.
export async function layout(ctx) {
  const page = await openPage(ctx.browser, ctx.fileUrl);
  try {
    await page.setViewport({ width: 1024, height: 600 });
    // The design's table: a page has no place of its own (its tab's caption
    // is checked); labels and check boxes grow to show their whole text.
    const rows = DESIGN_CONTROLS.filter((row) => row.left !== null).map((row) => {
      const grows = row.className === 'QCheckBox' || (row.className === 'QLabel' && row.text !== '');
      const accel = /&(.)/.exec(row.text);
      return [row.name, row.parent || row.name, row.left, row.top, grows ? null : row.width, row.height,
        row.text.replace(/&(.)/, '$1'), accel ? accel[1] : '', grows ? row.width : null, row.className];
    });
    for (const mode of [1, 2]) {
      await showMode(page, mode);
      const measured = await page.evaluate((rows) => rows.map(([id, parentId, , , , , , , , className]) => {
        const el = document.getElementById(id);
        // A check box with its caption; a tabbed control around its strip.
        const drawn = el.type === 'checkbox' ? el.closest('label') : el.getAttribute('role') === 'tablist' ? el.parentElement : el;
        const box = drawn.getBoundingClientRect();
        const origin = document.getElementById(parentId).getBoundingClientRect();
        // What the control shows as its text: a field its value, a group
        // frame its caption, a tabbed control none, the window its title.
        const uncaptioned = el.id === 'Form1' || className === 'QTabWidget' || el instanceof HTMLImageElement;
        const captioned = className === 'QGroupBox' ? document.getElementById(`${id}Caption`) : el.closest('label') || el;
        const underlined = uncaptioned ? [] : [...captioned.querySelectorAll('u')].map((u) => u.textContent);
        const text = el.id === 'Form1' ? document.title : el instanceof HTMLInputElement && el.type === 'text' ? el.value
          : uncaptioned ? '' : captioned.textContent.trim();
        const shown = !el.closest('[hidden]');
        return { id, shown, left: box.left - origin.left, top: box.top - origin.top, width: box.width, height: box.height,
          text, underlined: underlined.join(''), scrollWidth: el.scrollWidth, clientWidth: el.clientWidth };
      }), rows);
      for (const [i, [id, , left, top, width, height, caption, accel, minWidth]] of rows.entries()) {
        const m = measured[i];
        if (!m.shown) continue;
        const where = `${id} in Mode ${mode}`;
        assert.deepEqual([m.left, m.top], [left, top], `${where}: place`);
        if (width !== null) assert.equal(m.width, width, `${where}: width`);
        if (minWidth !== null) assert.ok(m.width >= minWidth, `${where}: width ${m.width} < ${minWidth}`);
        assert.equal(m.height, height, `${where}: height`);
        assert.equal(m.text, caption, `${where}: caption`);
        assert.equal(m.underlined, accel, `${where}: underlined letter`);
      }
    }
    // The pages' tab captions, and every control's hint as the page has it.
    const tabs = DESIGN_CONTROLS.filter((row) => row.parent !== '' && row.left === null);
    assert.deepEqual(await page.evaluate((ids) => ids.map((id) => document.getElementById(`${id}Tab`).textContent), tabs.map((row) => row.name)),
      tabs.map((row) => row.text), 'tab captions');
    for (const row of DESIGN_CONTROLS) assert.equal(ctx.texts.hints[row.name]?.[0] ?? '', row.hint, `${row.name}: hint`);
    const fonts = await page.evaluate(() => ['Form1', 'edtKey2', 'btnImagePwd', 'Label7', 'Label8', 'Label9'].map((id) => {
      const style = getComputedStyle(document.getElementById(id));
      return [id, style.fontFamily.split(',').slice(0, 3).join(',').replace(/"/g, ''), style.fontSize];
    }));
    assert.deepEqual(fonts, [
      ['Form1', 'ＭＳ Ｐゴシック, MS PGothic, IPAPGothic', '12px'], ['edtKey2', 'ＭＳ Ｐゴシック, MS PGothic, IPAPGothic', '12px'],
      ['btnImagePwd', 'ＭＳ Ｐゴシック, MS PGothic, IPAPGothic', '12px'],
      ['Label7', 'Times New Roman, Liberation Serif, Tinos', '21px'], ['Label8', 'Times New Roman, Liberation Serif, Tinos', '12px'],
      ['Label9', 'Times New Roman, Liberation Serif, Tinos', '12px'],
    ]);
  } finally {
    await page.close();
  }
}

// A mouse screen larger than the window shows it at its design size in the
// middle, as the program centres its window where the design's place does not
// fit, with nothing to scroll.
export async function centred(ctx) {
  for (const [width, height] of [[1920, 1080], [2560, 1440]]) {
    const page = await openPage(ctx.browser, ctx.fileUrl, { viewport: { width, height } });
    const where = `${width}×${height}`;
    try {
      const m = await page.evaluate(() => {
        const box = Form1.getBoundingClientRect();
        const root = document.documentElement;
        return { box: [box.left, box.top, box.width, box.height], screen: [root.clientWidth, root.clientHeight],
          scroll: [root.scrollWidth, root.scrollHeight] };
      });
      const [left, top, w, h] = m.box;
      assert.deepEqual([w, h], [DESIGN_CLIENT.width, DESIGN_CLIENT.height], `${where}: the window's size`);
      assert.deepEqual(m.screen, [width, height], `${where}: the screen`);
      assert.ok(Math.abs(left - (width - w) / 2) <= 1 && Math.abs(top - (height - h) / 2) <= 1,
        `${where}: the window at ${left}, ${top}, not in the middle (${(width - w) / 2}, ${(height - h) / 2})`);
      assert.deepEqual(m.scroll, [width, height], `${where}: the page scrolls`);
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  }
}

// The keyboard table, which the window's test reads too: shown mode, focus and
// keys; then the state the window shows.
const KEYBOARD = JSON.parse(readFileSync(new URL('../data/keyboard_cases.json', import.meta.url), 'utf8')).rows;

// The table's keys in puppeteer's names: "G" would be Shift+g, so a letter is
// its key; Shift with a digit is the digit's key.
const PUPPETEER_KEYS = { Ctrl: 'Control', KeypadEnter: 'NumpadEnter', Space: ' ', Right: 'ArrowRight' };
function puppeteerKeys(keys) {
  const parts = keys.split('+');
  return parts.map((part, i) => {
    if (/^[A-Z]$/.test(part)) return `Key${part}`;
    if (/^[0-9]$/.test(part) && i === parts.length - 1 && parts.includes('Shift')) return `Digit${part}`;
    return PUPPETEER_KEYS[part] || part;
  }).join('+');
}

export async function keyboard(ctx) {
  const failures = [];
  const skipped = [];
  let page = null;
  for (const [name, mode, focus, keys, expected] of KEYBOARD) {
    if (page && page.isClosed()) page = null;
    try {
      if (!page) page = await openPage(ctx.browser, ctx.fileUrl);
      else await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'PageControl1', { timeout: DEADLINE_MS });
      await typeAt(page, 'Alt+1', 'abc');
      if (mode === 2) await showMode(page, 2);
      await focusOn(page, focus);
      if (keys === 'KeypadEnter' && ctx.name === 'firefox') {
        skipped.push({ name, reason: 'the driver has no keypad Enter in firefox' });
        continue;
      }
      try {
        await chord(page, puppeteerKeys(keys));
      } catch (error) {
        // Quit may close the tab before the key is up.
        if (!page.isClosed() && !/BrowsingContext does no longer exist|no such frame|Target closed|Session closed/i.test(error.message)) throw error;
      }
      const state = await page.evaluate(() => {
        if (edtKey1.value === '' && edtLen.value === '8' && document.activeElement.id === 'PageControl1' && !TabSheet1.hidden) return 'closed';
        const focusName = document.activeElement.id;
        return `mode${TabSheet1.hidden ? 2 : 1} ${focusName} img${edtImgPwd.value ? '' : '-'} rnd${edtRandomPwd.value ? '' : '-'}`;
      }).catch((error) => (page.isClosed() || /BrowsingContext|no such frame|Target closed|Session closed/i.test(error.message) ? 'closed' : `(${error.message})`));
      if (state !== expected) {
        failures.push(`${name}: ${state}, expected ${expected}`);
        continue;
      }
      if (state === 'closed') {
        if (!page.isClosed()) await page.close().catch(() => {});
        page = null;
        continue;
      }
      // A field reached by a key has its text selected, also when the
      // accelerator names the field that has the focus.
      const namesField = (keys === 'Alt+1' && expected.startsWith('mode1 edtKey1')) || (keys === 'Alt+2' && expected.startsWith('mode1 edtKey2'));
      const after = await page.evaluate((focus, namesField) => {
        const f = document.activeElement;
        const selected = f.type === 'text' && (f.id !== focus || namesField) ? f.selectionStart === 0 && f.selectionEnd === f.value.length : true;
        return { key1: edtKey1.value, length: edtLen.value, key2: edtKey2.value, selected };
      }, focus, namesField);
      const key1 = keys === 'G' && focus === 'edtKey1' ? 'abcg' : 'abc';
      const want = { key1, length: '8', key2: after.key2 === '0' ? '0' : '', selected: true };
      if (JSON.stringify(after) !== JSON.stringify(want)) failures.push(`${name}: ${JSON.stringify(after)}, expected ${JSON.stringify(want)}`);
    } catch (error) {
      failures.push(`${name}: ${error.message}`);
    }
  }
  if (page && !page.isClosed()) await page.close();
  assert.deepEqual(failures, []);
  return { skipped };
}

// Tab and Shift+Tab walk the stops cyclically; the tab strips are stops.
export async function tabOrder(ctx) {
  // From the design's table, not from the layout the page is built from.
  const orders = { 1: designTabCycle(0), 2: designTabCycle(1) };
  const page = await openPage(ctx.browser, ctx.fileUrl);
  try {
    await typeAt(page, 'Alt+1', 'abc');
    for (const mode of [1, 2]) {
      await showMode(page, mode);
      const stops = orders[mode];
      const forward = [await focusName(page)];
      for (let i = 0; i < stops.length; i++) {
        await page.keyboard.press('Tab');
        forward.push(await focusName(page));
      }
      assert.deepEqual(forward, [...stops, stops[0]], `Mode ${mode} forward`);
      const backward = [await focusName(page)];
      for (let i = 0; i < stops.length; i++) {
        await chord(page, 'Shift+Tab');
        backward.unshift(await focusName(page));
      }
      assert.deepEqual(backward, [...stops, stops[0]], `Mode ${mode} backward`);
    }
    // An edit field reached by Tab has its whole text selected; by mouse it has not.
    await showMode(page, 1);
    await page.keyboard.press('Tab');
    assert.deepEqual(await page.evaluate(() => [document.activeElement.id, edtKey1.selectionStart, edtKey1.selectionEnd]), ['edtKey1', 0, 3]);
    await page.click('#btnImagePwd');
    await page.click('#edtKey1', { offset: { x: 3, y: 10 } });
    assert.deepEqual(await page.evaluate(() => [document.activeElement.id, edtKey1.selectionStart === edtKey1.selectionEnd]), ['edtKey1', true]);
  } finally {
    await page.close();
  }
}

// Generate, the write-backs, Mode 2, and the image password surviving random ones.
export async function actions(ctx) {
  const page = await openPage(ctx.browser, ctx.url('actions'));
  try {
    // All classes off: the digits box is ticked again and the password is digits only.
    for (const id of ['chkUpperCase', 'chkLowerCase', 'chkNumber']) await page.click(`#${id}`);
    await typeAt(page, 'Alt+1', 'abc');
    await typeAt(page, 'Alt+2', '1');
    await typeLength(page, '99');
    await chord(page, 'Alt+G');
    await waitValue(page, () => [chkNumber.checked, edtLen.value, /^[0-9]{16}$/.test(edtImgPwd.value), edtKey2.value], [true, '16', true, '1']);
    const image = await value(page, 'edtImgPwd');

    await showMode(page, 2);
    for (const id of ['chkNumber', 'chkUpperCase']) await page.click(`#${id}`);
    await typeLength(page, '3');
    await page.keyboard.press('Enter');
    await waitValue(page, () => [edtLen.value, /^[A-Z]{4}$/.test(edtRandomPwd.value), chkNumber.checked], ['4', true, false]);
    const first = await value(page, 'edtRandomPwd');
    await chord(page, 'Alt+G');
    await waitValue(page, (first) => edtRandomPwd.value !== first && /^[A-Z]{4}$/.test(edtRandomPwd.value), true, first);
    assert.equal(await value(page, 'edtKey2'), '1', 'a random password leaves Keyword2 alone');

    // The same keywords and settings give the same image password again.
    await showMode(page, 1);
    for (const id of ['chkNumber', 'chkUpperCase']) await page.click(`#${id}`);
    await typeLength(page, '16');
    await page.keyboard.press('Enter');
    await waitValue(page, () => [chkUpperCase.checked, chkLowerCase.checked, chkNumber.checked, edtLen.value], [false, false, true, '16']);
    assert.equal(await value(page, 'edtImgPwd'), image);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
}

// What a field keeps of what is typed or pasted into it.
const FIELD_RULES = [
  // name, field, text there before, how (type | paste), text, expected field text
  ['Japanese typed', 'edtKey1', '', 'type', 'パスワード', 'パスワード'],
  ['half-width katakana typed past 32 bytes', 'edtKey1', '', 'type', 'ｱ'.repeat(33), 'ｱ'.repeat(32)],
  ['double-byte characters typed past 32 bytes', 'edtKey1', '', 'type', 'あ'.repeat(17), 'あ'.repeat(16)],
  ['wave dash and fullwidth tilde typed', 'edtKey1', '', 'type', '〜～', '〜～'],
  ['yen sign typed', 'edtKey1', '', 'type', 'a¥b', 'a¥b'],
  ['a character without a code typed', 'edtKey1', 'ab', 'type', 'é', 'ab'],
  ['an emoji typed', 'edtKey1', 'ab', 'type', '😀', 'ab'],
  ['Keyword2 typed past 8 bytes', 'edtKey2', '', 'type', '123456789', '12345678'],
  ['length typed past 2 bytes', 'edtLen', '', 'type', '123', '12'],
  ['a 33-byte paste', 'edtKey1', '', 'paste', 'abcdefghijklmnopqrstuvwxyz0123456', 'abcdefghijklmnopqrstuvwxyz012345'],
  ['a paste after text keeps what fits', 'edtKey1', 'xyz', 'paste', 'あいうえおかきくけこさしすせそ', 'xyzあいうえおかきくけこさしすせ'],
  ['a paste with a NUL', 'edtKey1', '', 'paste', 'abc\u0000def', 'abc'],
  ['a paste with a line break', 'edtKey1', '', 'paste', 'abc\ndef', 'abc'],
  ['a paste with CR LF', 'edtKey2', '', 'paste', '12\r\n34', '12'],
  ['a paste with a character without a code', 'edtKey1', '', 'paste', 'abcédef', 'abcdef'],
  ['a paste that cannot start', 'edtKey1', 'ab', 'paste', 'é', 'ab'],
  ['a paste over the whole text', 'edtKey1', 'a'.repeat(32), 'paste-over', 'xyz', 'xyz'],
];

export async function fieldRules(ctx) {
  const page = await openPage(ctx.browser, ctx.url('fields'));
  const failures = [];
  try {
    for (const [name, field, before, how, text, shown] of FIELD_RULES) {
      let expected = shown;
      try {
        // The field's text before, typed; the caret at its end.
        await page.click(`#${field}`);
        await chord(page, 'Control+A');
        await page.keyboard.press('Backspace');
        if (before) await page.keyboard.type(before);
        if (how === 'type') {
          await page.keyboard.type(text);
        } else {
          await putOnClipboard(page, text);
          // Firefox's clipboard drops a NUL itself: the field then gets the text without it.
          const held = await clipboardText(page);
          if (held !== text && held === text.replace(/\u0000/g, '')) expected = held.slice(0, ctx.texts.maxBytes[field]);
          await page.focus(`#${field}`);
          if (how === 'paste-over') await chord(page, 'Control+A');
          await chord(page, 'Control+KeyV');
        }
        await waitValue(page, (id) => document.getElementById(id).value, expected, field);
      } catch (error) {
        failures.push(`${name}: ${error.message}`);
      }
    }
    // The paste table the window's test reads too: a paste gives what typing
    // the same characters one by one gives, and the tip names what was left out.
    const table = JSON.parse(readFileSync(new URL('../data/paste_cases.json', import.meta.url), 'utf8'));
    const tipText = () => document.getElementById('RefusalTip').textContent;
    for (const [name, field, before, caret, pasted, after, tip] of table.rows) {
      const lines = tip.map((line) => {
        const [why, ...named] = line.split(' ');
        return why === 'noCodeNamed' ? ctx.texts.refusals.noCodeNamed[1].replace('%1', named.join(' '))
          : ctx.texts.refusals[why][1].replace('%1', String(ctx.texts.maxBytes[field]));
      });
      const start = async () => {
        await page.click(`#${field}`);
        await chord(page, 'Control+A');
        await page.keyboard.press('Backspace');
        if (before) await page.keyboard.type(before);
        await page.evaluate((id, at) => document.getElementById(id).setSelectionRange(at, at), field, caret);
      };
      try {
        await start();
        await putOnClipboard(page, pasted);
        await chord(page, 'Control+KeyV');
        await waitValue(page, (id) => document.getElementById(id).value, after, field);
        await waitValue(page, tipText, lines.join('\n'));
        await start();
        await page.keyboard.type(pasted.split(/[\r\n]/)[0]);
        await waitValue(page, (id) => document.getElementById(id).value, after, field);
      } catch (error) {
        failures.push(`paste table, ${name}: ${error.message}`);
      }
    }
    // The wave dash and the fullwidth tilde are one code: the same password.
    const passwordOf = async (key1) => {
      await typeAt(page, 'Alt+1', key1);
      await typeAt(page, 'Alt+2', '777');
      await chord(page, 'Alt+G');
      await waitValue(page, () => edtKey2.value, '777');
      return value(page, 'edtImgPwd');
    };
    await typeLength(page, '8');
    const same = [await passwordOf('①〜'), await passwordOf('①～')];
    if (same[0] !== 'ewiGKkA0' || same[1] !== 'ewiGKkA0') failures.push(`①〜 and ①～ give ${same.join(', ')}, expected ewiGKkA0 twice`);
    // The yen sign is the code of the backslash, not a question mark.
    const yen = [await passwordOf('¥'), await passwordOf('\\'), await passwordOf('?')];
    if (yen[0] !== yen[1] || yen[0] === yen[2]) failures.push(`¥, \\ and ? give ${yen.join(', ')}`);
  } finally {
    await page.close();
  }
  assert.deepEqual(failures, []);
}

// Copy puts the password on the clipboard; an empty field leaves it alone.
export async function copy(ctx) {
  const page = await openPage(ctx.browser, ctx.fileUrl);
  try {
    await putOnClipboard(page, 'kept');
    await page.click('#btnCopyImgPwd');
    await showMode(page, 2);
    await page.click('#btnCopyRandomPwd');
    await page.focus('#edtLen'); // the clipboard can only be read while the page has the focus
    assert.equal(await clipboardText(page), 'kept', 'Copy of an empty field');

    await showMode(page, 1);
    await typeAt(page, 'Alt+1', 'パスワード');
    await typeAt(page, 'Alt+2', '777');
    await page.keyboard.press('Enter');
    await waitValue(page, () => edtImgPwd.value, 'OKXhCSbF');
    await page.click('#btnCopyImgPwd');
    await waitValue(page, () => navigator.clipboard.readText(), 'OKXhCSbF');
    assert.equal(await focusName(page), 'btnCopyImgPwd');

    await showMode(page, 2);
    await chord(page, 'Alt+G');
    await chord(page, 'Alt+C');
    const random = await value(page, 'edtRandomPwd');
    assert.match(random, /^[A-Za-z][A-Za-z0-9]{7}$/);
    await waitValue(page, () => navigator.clipboard.readText(), random);

    // A click in a result field selects all of it, after the field placed its caret.
    await page.click('#edtRandomPwd', { offset: { x: 20, y: 10 } });
    await waitValue(page, () => [document.activeElement.id, edtRandomPwd.selectionStart, edtRandomPwd.selectionEnd], ['edtRandomPwd', 0, 8]);
    await page.click('#edtRandomPwd', { offset: { x: 20, y: 10 }, clickCount: 2 });
    await waitValue(page, () => [edtRandomPwd.selectionStart, edtRandomPwd.selectionEnd], [0, 8]);
  } finally {
    await page.close();
  }
}

// Hints: off at start but for "Show hint"; on, each control shows its own or its frame's.
export async function hints(ctx) {
  const hint = (id) => ctx.texts.hints[id][1];
  const page = await openPage(ctx.browser, ctx.fileUrl);
  const hintShown = () => (Hint.hidden ? '' : Hint.textContent);
  // The hint after the pointer came to rest on a control, or '' once the
  // hint's time (long past) ran out without one.
  const restOn = async (selector) => {
    await page.mouse.move(790, 390); // off the window: no hint up
    await waitValue(page, hintShown, '');
    await page.hover(selector);
    try {
      await page.waitForFunction(() => !Hint.hidden, { timeout: 2000, polling: 20 });
    } catch {
      return '';
    }
    return page.evaluate(hintShown);
  };
  try {
    assert.equal(await restOn('#edtKey1'), '', 'a hint while hints are off');
    assert.equal(await restOn('#chkToolTip'), hint('chkToolTip'));
    await page.click('#chkToolTip');
    assert.equal(await restOn('#edtKey1'), hint('edtKey1'));
    assert.equal(await restOn('#edtLen'), hint('GroupBox2'));
    assert.equal(await restOn('#Label6'), hint('Label6'));
    assert.equal(await restOn('#btnEnd'), hint('btnEnd'));
    await page.keyboard.press('Shift');
    await waitValue(page, hintShown, '');
    assert.equal(await restOn('#Label1'), '');
    assert.equal(await restOn('#Image1'), '');
    assert.equal(await restOn('#TabSheet2Tab'), '');
    // Up, it goes after its time.
    assert.equal(await restOn('#btnImagePwd'), hint('btnImagePwd'));
    await waitValue(page, hintShown, '');
    await page.click('#chkToolTip');
    assert.equal(await restOn('#edtKey1'), '');
    assert.equal(await restOn('#chkToolTip'), hint('chkToolTip'));
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
}

// Names, roles and descriptions as a screen reader gets them.
export async function accessibility(ctx) {
  if (ctx.name === 'firefox') return { skip: "the driver reaches firefox's accessibility tree only through CDP, which firefox lacks" };
  const page = await openPage(ctx.browser, ctx.fileUrl);
  try {
    // Each control that has a hint (the length field: its frame's) is described by it.
    const described = (id) => ctx.texts.hints[id === 'edtLen' ? 'GroupBox2' : id]?.[1] ?? '';
    const expected = [
      ['PageControl1', 'tablist', 'Mode 1'],
      ['TabSheet1Tab', 'tab', 'Mode 1'], ['TabSheet2Tab', 'tab', 'Mode 2'],
      ['edtKey1', 'textbox', 'Keyword1'], ['edtKey2', 'textbox', 'Keyword2'],
      ['edtImgPwd', 'textbox', 'Password'],
      ['btnImagePwd', 'button', 'Generate'],
      ['btnCopyImgPwd', 'button', 'Copy'],
      ['PageControl2', 'tablist', 'Settings'], ['TabSheet3Tab', 'tab', 'Settings'],
      ['chkUpperCase', 'checkbox', 'Upper cases (A-Z)'],
      ['chkLowerCase', 'checkbox', 'Lower cases (a-z)'],
      ['chkNumber', 'checkbox', 'Numbers (0-9)'],
      ['edtLen', 'textbox', 'Number of characters'],
      ['chkToolTip', 'checkbox', 'Show hint'],
      ['Image1', 'image', 'Kelvaro icon'],
      ['Label7', 'heading', 'Kelvaro'],
      ['btnEnd', 'button', 'Quit'],
    ].map(([id, role, name]) => [id, role, name, ['tablist', 'tab', 'image', 'heading'].includes(role) ? '' : described(id)]);
    const snapshot = await page.accessibility.snapshot({ interestingOnly: false });
    const found = [];
    const walk = (node) => {
      if (['tablist', 'tab', 'textbox', 'button', 'checkbox', 'image', 'img', 'heading'].includes(node.role)) {
        found.push([node.role === 'img' ? 'image' : node.role, node.name || '', node.description || '']);
      }
      for (const child of node.children || []) walk(child);
    };
    walk(snapshot);
    assert.deepEqual(found, expected.map(([, role, name, description]) => [role, name, description]));
    assert.deepEqual(await page.$$eval('[id]', (els) => els.length > 0), true);
  } finally {
    await page.close();
  }
}

// Over http, the page asks its server for itself and for nothing else.
export async function noRequests(ctx) {
  const server = await startServer(ctx.pageFile);
  try {
    const page = await openPage(ctx.browser, server.url());
    await typeAt(page, 'Alt+1', 'abc');
    await page.keyboard.press('Enter');
    await waitValue(page, () => edtImgPwd.value.length, 8);
    await page.click('#btnCopyImgPwd');
    await page.click('#chkToolTip');
    await page.hover('#edtKey1');
    await page.waitForFunction(() => !Hint.hidden, { timeout: DEADLINE_MS });
    // A second page load is a sure mark in the server's log that whatever the
    // first one asked for has arrived.
    await page.goto(server.url('end'), { waitUntil: 'load' });
    await page.close();
    assert.deepEqual(server.requests, ['/kelvaro.html', '/kelvaro.html?end']);
  } finally {
    await server.close();
  }
}

// Under a Japanese browser language the hints and descriptions are the designed Japanese texts.
export async function japaneseHints(ctx) {
  const hint = (id) => ctx.texts.hints[id][0];
  const page = await ctx.browser.newPage();
  try {
    await speakJapanese(page);
    await page.setViewport({ width: 800, height: 400 });
    await page.goto(ctx.fileUrl);
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'PageControl1', { timeout: DEADLINE_MS });
    await page.hover('#chkToolTip');
    await waitValue(page, () => (Hint.hidden ? '' : [Hint.textContent, Hint.lang]), [hint('chkToolTip'), 'ja']);
    await page.click('#chkToolTip');
    await page.hover('#edtLen');
    await waitValue(page, () => (Hint.hidden ? '' : Hint.textContent), hint('GroupBox2'));
    const described = await page.evaluate(() => ['edtKey1', 'btnImagePwd', 'edtLen', 'btnEnd'].map((id) => {
      const by = document.getElementById(document.getElementById(id).getAttribute('aria-describedby'));
      return [by.textContent, by.lang];
    }));
    assert.deepEqual(described, [[hint('edtKey1'), 'ja'], [hint('btnImagePwd'), 'ja'], [hint('GroupBox2'), 'ja'], [hint('btnEnd'), 'ja']]);
  } finally {
    await page.close();
  }
}

// An input method's text is held to the same rules once it is committed:
// what does not fit is left out. (The driver reaches an input method in chromium only.)
export async function inputMethod(ctx) {
  if (ctx.name !== 'chromium') return { skip: 'the driver composes text through an input method in chromium only' };
  const page = await openPage(ctx.browser, ctx.fileUrl);
  try {
    const ime = await page.createCDPSession();
    await typeAt(page, 'Alt+1', 'a'.repeat(29));
    await ime.send('Input.imeSetComposition', { text: 'かぎ', selectionStart: 2, selectionEnd: 2 });
    await ime.send('Input.imeSetComposition', { text: '鍵と錠', selectionStart: 3, selectionEnd: 3 });
    await ime.send('Input.insertText', { text: '鍵と錠' });
    await waitValue(page, () => [edtKey1.value, edtKey1.selectionStart], [`${'a'.repeat(29)}鍵`, 30]);
    await chord(page, 'Control+A');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('ab');
    await ime.send('Input.imeSetComposition', { text: 'ｶﾞé', selectionStart: 3, selectionEnd: 3 });
    await ime.send('Input.insertText', { text: 'ｶﾞé' });
    await waitValue(page, () => [edtKey1.value, edtKey1.selectionStart], ['abｶﾞ', 4]);
    await page.keyboard.type('c');
    await waitValue(page, () => edtKey1.value, 'abｶﾞc');
  } finally {
    await page.close();
  }
}
