loadKelvaroEngine().then((engine) => startKelvaroPage(engine));

// The window's behaviour in the page. Every password, every field rule and
// every corrected input comes from the engine; the page only moves texts
// between the controls and the engine, and keeps the window's keyboard,
// hint and focus rules.
function startKelvaroPage(engine) {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const form = $('Form1');
  const edtKey1 = $('edtKey1'), edtKey2 = $('edtKey2'), edtLen = $('edtLen');
  const edtImgPwd = $('edtImgPwd'), edtRandomPwd = $('edtRandomPwd');
  const chkUpperCase = $('chkUpperCase'), chkLowerCase = $('chkLowerCase'), chkNumber = $('chkNumber');
  const chkToolTip = $('chkToolTip');
  const hint = $('Hint');

  // The left tabbed control's pages, with the Generate button that Enter
  // clicks and the field that Ctrl+Tab moves the focus to.
  const modes = [
    { tab: $('TabSheet1Tab'), sheet: $('TabSheet1'), generate: $('btnImagePwd'), firstField: edtKey1 },
    { tab: $('TabSheet2Tab'), sheet: $('TabSheet2'), generate: $('btnRandomPwd'), firstField: edtRandomPwd },
  ];
  const strips = [
    { strip: $('PageControl1'), box: $('PageControl1').parentElement, pages: modes },
    { strip: $('PageControl2'), box: $('PageControl2').parentElement, pages: [{ tab: $('TabSheet3Tab'), sheet: $('TabSheet3') }] },
  ];
  // One cycle for both modes: the controls of the page not shown are passed over.
  const tabOrder = ['PageControl1', 'edtKey1', 'edtKey2', 'edtImgPwd', 'btnImagePwd', 'btnCopyImgPwd', 'edtRandomPwd',
    'btnRandomPwd', 'btnCopyRandomPwd', 'PageControl2', 'chkUpperCase', 'chkLowerCase', 'chkNumber', 'edtLen',
    'chkToolTip', 'btnEnd'].map($);

  // The hints, as designed under a Japanese browser language, in English otherwise.
  const HINTS = {
    Label7: ['パスワード生成ツール', 'Password generator'],
    btnEnd: ['終了', 'Quit Kelvaro'],
    edtKey1: ['任意の文字列を入力してください', 'Enter any text'],
    edtKey2: ['任意の数字を入力してください', 'Enter any number'],
    Label6: ['この範囲で指定してください', 'Enter a value in this range'],
    edtImgPwd: ['生成されたパスワードが表示されます', 'The generated password appears here'],
    btnImagePwd: ['Key1とKey2を元にパスワードを生成します', 'Make a password from Keyword1 and Keyword2'],
    btnCopyImgPwd: ['パスワードをクリップボードにコピーします', 'Copy the password to the clipboard'],
    edtRandomPwd: ['生成されたパスワードが表示されます', 'The generated password appears here'],
    btnRandomPwd: ['ランダムにパスワードを生成します', 'Make a random password'],
    btnCopyRandomPwd: ['パスワードをクリップボードにコピーします', 'Copy the password to the clipboard'],
    GroupBox1: ['パスワードに使用可能な文字', 'Characters a password may contain'],
    chkUpperCase: ['英大文字', 'Upper-case letters'],
    chkLowerCase: ['英小文字', 'Lower-case letters'],
    chkNumber: ['数字', 'Digits'],
    GroupBox2: ['生成されるパスワードの文字数', 'Number of characters in the password'],
    Label4: ['この範囲で指定してください', 'Enter a value in this range'],
    chkToolTip: ['各部のヒントを表示する', 'Show a hint for each part of the window'],
  };
  const language = String((navigator.languages && navigator.languages[0]) || navigator.language || '').toLowerCase();
  const japanese = language === 'ja' || language.startsWith('ja-');
  const hintLang = japanese ? 'ja' : 'en';
  const hintText = (id) => (HINTS[id] ? HINTS[id][japanese ? 0 : 1] : '');

  const HINT_WAKE_MS = 500;
  const HINT_SHOW_MS = 2500;
  const HINT_NEXT_MS = 20; // while a hint is up, the next control's comes at once

  const isEdit = (el) => el instanceof HTMLInputElement && el.type === 'text';
  const isButton = (el) => el instanceof HTMLButtonElement;
  const isCheckBox = (el) => el instanceof HTMLInputElement && el.type === 'checkbox';
  const shown = (el) => !el.closest('[hidden]');
  const shownMode = () => modes.find((m) => !m.sheet.hidden);

  // ---- Describing the controls to assistive technology: each focusable
  // control carries its hint (the frame's for the length field) as its description.
  const descriptions = document.createElement('div');
  descriptions.hidden = true;
  form.appendChild(descriptions);
  const describe = (control, id) => {
    const text = document.createElement('span');
    text.id = 'Description-' + control.id;
    text.lang = hintLang;
    text.textContent = hintText(id);
    descriptions.appendChild(text);
    control.setAttribute('aria-describedby', text.id);
  };
  for (const control of tabOrder) {
    if (!control.getAttribute('role') && hintText(control.id)) describe(control, control.id);
  }
  describe(edtLen, 'GroupBox2');

  // ---- Writing into the controls.
  const accepted = new Map(); // the last text each limited field was seen to hold within its rules
  const limited = [edtKey1, edtKey2, edtLen];

  // Writing the same text again would still move the caret and drop the selection.
  function write(field, text) {
    if (field.value !== text) field.value = text;
    accepted.set(field, field.value);
  }

  function showMode(index, strip) {
    strip.pages.forEach((page, i) => {
      page.tab.setAttribute('aria-selected', String(i === index));
      page.sheet.hidden = i !== index;
    });
    const tab = strip.pages[index].tab;
    strip.strip.setAttribute('aria-activedescendant', tab.id);
    strip.strip.setAttribute('aria-labelledby', tab.id);
  }

  // The layout's initial values, as at start.
  function startState() {
    for (const field of [edtKey1, edtKey2, edtImgPwd, edtRandomPwd]) write(field, '');
    write(edtLen, '8');
    chkUpperCase.checked = chkLowerCase.checked = chkNumber.checked = true;
    chkToolTip.checked = false;
    hintsOn = false;
    hideHint();
    showMode(0, strips[0]);
    showMode(0, strips[1]);
    strips[0].strip.focus();
  }

  // ---- The actions.
  function settings() {
    return { length: edtLen.value, upper: chkUpperCase.checked, lower: chkLowerCase.checked, digits: chkNumber.checked };
  }

  function tickDigits(digits) {
    if (digits && !chkNumber.checked) chkNumber.checked = true;
  }

  function btnImagePwdClick() {
    const result = engine.imagePassword({ key1: edtKey1.value, key2: edtKey2.value, ...settings() });
    engine.wipe();
    if (!result) return;
    tickDigits(result.digits);
    write(edtKey2, result.key2Text);
    write(edtLen, result.lengthText);
    write(edtImgPwd, result.password);
  }

  function btnRandomPwdClick() {
    const result = engine.randomPassword(settings());
    engine.wipe();
    if (!result) return;
    tickDigits(result.digits);
    write(edtLen, result.lengthText);
    write(edtRandomPwd, result.password);
  }

  // Selects the whole password and puts it on the clipboard as plain text.
  // An empty field leaves the clipboard alone; the focus stays where it was.
  function copyResult(field) {
    field.setSelectionRange(0, field.value.length);
    const text = field.value;
    if (!text) return;
    const viaSelection = () => {
      const back = document.activeElement;
      field.focus();
      field.select();
      try {
        document.execCommand('copy');
      } finally {
        if (back && back !== field) back.focus();
      }
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).catch(viaSelection);
    } else {
      viaSelection();
    }
  }

  // A page cannot end itself the way a program does: it forgets every
  // keyword and password, starts over, and asks the browser to close it
  // (which a browser allows only for a tab that a script opened or that has
  // shown nothing before this page).
  function btnEndClick() {
    startState();
    engine.wipe();
    window.close();
  }

  $('btnImagePwd').addEventListener('click', btnImagePwdClick);
  $('btnRandomPwd').addEventListener('click', btnRandomPwdClick);
  $('btnCopyImgPwd').addEventListener('click', () => copyResult(edtImgPwd));
  $('btnCopyRandomPwd').addEventListener('click', () => copyResult(edtRandomPwd));
  $('btnEnd').addEventListener('click', btnEndClick);
  chkToolTip.addEventListener('change', () => {
    hintsOn = chkToolTip.checked;
  });

  // A click (or a tap) in a result field ends with its whole text selected,
  // after the field has placed its caret.
  for (const field of [edtImgPwd, edtRandomPwd]) {
    field.addEventListener('click', () => field.setSelectionRange(0, field.value.length));
  }

  // Leaving the page forgets the keywords and passwords, as closing the window does.
  window.addEventListener('pagehide', () => {
    for (const field of [edtKey1, edtKey2, edtImgPwd, edtRandomPwd]) write(field, '');
    engine.wipe();
  });

  // ---- Field rules: what a field takes is the engine's to say. Each way
  // text comes in (a key, a paste, a drop, an input method) keeps only the
  // start of the new text that the field takes between what stays around it.
  const selectionOf = (field) => [field.selectionStart ?? field.value.length, field.selectionEnd ?? field.value.length];

  // Inserts as the user's own typing would, so that undo still works.
  function insertText(field, text) {
    const [start, end] = selectionOf(field);
    let done = false;
    try {
      done = document.activeElement === field && document.execCommand('insertText', false, text);
    } catch (failure) {
      done = false;
    }
    if (!done) {
      field.setRangeText(text, start, end, 'end');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    }
  }

  // Where an edit put new text: everything but `after[start, end)` is the
  // start and the end of `before`, and the caret ends right after the new text.
  function findInsertion(before, after, caret) {
    const tail = after.length - caret;
    if (caret < 0 || tail < 0 || tail > before.length || !before.endsWith(after.slice(caret))) return null;
    const maxHead = Math.min(before.length - tail, caret);
    let head = 0;
    while (head < maxHead && before[head] === after[head]) head++;
    return { start: head, end: caret };
  }

  const composing = new Set();
  let dropped = null; // the text of a drop, as it came, before the browser made it one line

  for (const field of limited) {
    accepted.set(field, field.value);

    field.addEventListener('beforeinput', (event) => {
      if (event.isComposing || event.inputType.startsWith('insertComposition') || event.inputType === 'insertFromDrop') return;
      let inserted = null;
      if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') inserted = '\n';
      else if (event.inputType.startsWith('insert')) {
        inserted = event.data ?? (event.dataTransfer ? event.dataTransfer.getData('text/plain') : null);
      }
      if (inserted === null) return;
      const [start, end] = selectionOf(field);
      const fit = engine.fieldInsert(field.id, field.value.slice(0, start), inserted, field.value.slice(end));
      if (fit.units === inserted.length) return;
      event.preventDefault();
      if (fit.units > 0) insertText(field, inserted.slice(0, fit.units));
    });

    // The clipboard's text as it is: a browser would make a pasted text one
    // line before the field sees it, where the field cuts it at its first line break.
    field.addEventListener('paste', (event) => {
      const text = event.clipboardData ? event.clipboardData.getData('text/plain') : null;
      if (text === null) return;
      event.preventDefault();
      const [start, end] = selectionOf(field);
      const fit = engine.fieldInsert(field.id, field.value.slice(0, start), text, field.value.slice(end));
      if (fit.units > 0) insertText(field, text.slice(0, fit.units));
    });

    field.addEventListener('drop', (event) => {
      dropped = event.dataTransfer ? event.dataTransfer.getData('text/plain') : null;
    });

    field.addEventListener('compositionstart', () => composing.add(field));
    field.addEventListener('compositionend', () => {
      composing.delete(field);
      keepToRules(field, null);
    });

    field.addEventListener('input', (event) => {
      if (event.isComposing || composing.has(field)) return;
      const raw = event.inputType === 'insertFromDrop' ? dropped : null;
      dropped = null;
      keepToRules(field, raw);
    });
  }

  // After any change the browser made on its own: a field keeps the start
  // of the new text that it takes; a change that is no insertion is undone.
  function keepToRules(field, raw) {
    const before = accepted.get(field);
    const after = field.value;
    if (raw === null && engine.fieldTake(field.id, after).units === after.length) {
      accepted.set(field, after);
      return;
    }
    const insertion = findInsertion(before, after, field.selectionEnd ?? after.length);
    let text = before, caret = before.length;
    if (insertion) {
      const head = after.slice(0, insertion.start), tail = after.slice(insertion.end);
      const inserted = raw ?? after.slice(insertion.start, insertion.end);
      const fit = engine.fieldInsert(field.id, head, inserted, tail);
      text = head + inserted.slice(0, fit.units) + tail;
      caret = insertion.start + fit.units;
    }
    if (engine.fieldTake(field.id, text).units !== text.length) {
      text = before;
      caret = before.length;
    }
    if (field.value !== text) {
      field.value = text;
      field.setSelectionRange(caret, caret);
    }
    accepted.set(field, text);
  }

  // ---- Keyboard rules.
  // The letter or digit of a key, for the underlined letters: either case;
  // Shift with a digit types a sign, which is none.
  function acceleratorKey(event) {
    if (/^[a-z0-9]$/i.test(event.key)) return event.key.toLowerCase();
    const letter = /^Key([A-Z])$/.exec(event.code || '');
    if (letter) return letter[1].toLowerCase();
    const digit = /^Digit([0-9])$/.exec(event.code || '');
    if (digit && !event.shiftKey) return digit[1];
    return null;
  }

  const altHeld = (event) => event.altKey && !event.ctrlKey && !event.metaKey;

  function acceleratorTarget(event) {
    const key = acceleratorKey(event);
    if (!key) return null;
    const focus = document.activeElement;
    const plain = !event.altKey && !event.ctrlKey && !event.metaKey;
    if (!(altHeld(event) || (plain && (isButton(focus) || isCheckBox(focus))))) return null;
    for (const control of form.querySelectorAll('[data-accel]')) {
      if (control.dataset.accel === key && shown(control)) return control;
    }
    return null;
  }

  // Clicks a button, the focus staying where it is, or moves the focus to a
  // label's field with its text selected.
  function activate(control) {
    if (isButton(control)) {
      control.click();
      return;
    }
    const field = $(control.dataset.for);
    field.focus();
    field.select();
  }

  function focusStop(control) {
    control.focus();
    if (isEdit(control)) control.select();
  }

  function walkTabOrder(forward) {
    const stops = tabOrder.filter(shown);
    const at = stops.indexOf(document.activeElement);
    const next = at < 0 ? (forward ? 0 : stops.length - 1) : (at + (forward ? 1 : stops.length - 1)) % stops.length;
    focusStop(stops[next]);
  }

  // The tabbed control that holds the focus shows its next or previous page;
  // a focus inside the page that is left goes to the new page's first field.
  function switchPage(forward) {
    const focus = document.activeElement;
    const strip = strips.find((s) => s.box.contains(focus));
    if (!strip || strip.pages.length < 2) return;
    const count = strip.pages.length;
    const current = strip.pages.findIndex((p) => !p.sheet.hidden);
    const wasInside = strip.pages[current].sheet.contains(focus);
    showMode((current + (forward ? 1 : count - 1)) % count, strip);
    if (wasInside && strip.pages[0].firstField) focusStop(shownMode().firstField);
  }

  document.addEventListener('keydown', (event) => {
    hideHint();
    // While an input method composes, its keys are its own.
    if (event.defaultPrevented || event.isComposing || event.keyCode === 229) return;
    const focus = document.activeElement;

    const target = acceleratorTarget(event);
    if (target) {
      event.preventDefault();
      activate(target);
      return;
    }
    // An Alt key that no shown control answers to does nothing; a field
    // would otherwise take its character.
    if (altHeld(event) && event.key.length === 1) {
      event.preventDefault();
      return;
    }
    if (event.key === 'Enter') {
      if (event.shiftKey || event.ctrlKey || event.altKey) {
        event.preventDefault();
        return;
      }
      if (isButton(focus)) return; // a focused button clicks itself
      event.preventDefault();
      shownMode().generate.click();
      return;
    }
    if (event.key === 'Tab' && !event.altKey && !event.metaKey) {
      event.preventDefault();
      if (event.ctrlKey) switchPage(!event.shiftKey);
      else walkTabOrder(!event.shiftKey);
      return;
    }
    // The arrows on a focused tab strip walk its pages, as a tab control's do.
    const strip = strips.find((s) => s.strip === focus);
    if (strip && !event.altKey && !event.ctrlKey && !event.metaKey && strip.pages.length > 1) {
      const current = strip.pages.findIndex((p) => !p.sheet.hidden);
      const last = strip.pages.length - 1;
      const next = { ArrowLeft: current - 1, ArrowUp: current - 1, ArrowRight: current + 1, ArrowDown: current + 1, Home: 0, End: last }[event.key];
      if (next !== undefined) {
        event.preventDefault();
        showMode(Math.max(0, Math.min(last, next)), strip);
      }
    }
  }, true);

  // A click on a tab shows its page and gives the strip the focus; a click
  // on the window's face leaves the focus where it was.
  form.addEventListener('mousedown', (event) => {
    const tab = event.target.closest('.tab');
    if (tab) {
      const strip = strips.find((s) => s.strip.contains(tab));
      event.preventDefault();
      showMode(strip.pages.findIndex((p) => p.tab === tab), strip);
      strip.strip.focus();
      return;
    }
    if (!event.target.closest('input, button, label')) event.preventDefault();
  });

  // ---- Hints: shown when the pointer has rested on a control, at once when
  // it moves to another control while a hint is up, gone after their time or
  // at any key, button or wheel. Only "Show hint" shows its own while they are off.
  let hintsOn = false;
  let pointedAt = null; // the control under the pointer
  let visited = null; // the control whose hint was shown during this visit
  let hintUp = false;
  let wakeTimer = 0, sleepTimer = 0;

  // The control that a node of the page belongs to.
  function controlAt(node) {
    for (let el = node instanceof Element ? node : null; el && el !== form; el = el.parentElement) {
      if (el.classList.contains('check')) return el.querySelector('input');
      if (el.classList.contains('caption')) return el.parentElement;
      if (el.id) return el;
    }
    return null;
  }

  // The hint a control shows: its own, or that of the nearest control around it that has one.
  function hintOwner(control) {
    for (let el = control; el && el !== form; el = el.parentElement) {
      if (HINTS[el.id]) return el;
    }
    return null;
  }

  function hideHint() {
    clearTimeout(sleepTimer);
    hint.hidden = true;
    hintUp = false;
  }

  let pointer = { x: 0, y: 0 };
  function showHint(control) {
    const owner = hintOwner(control);
    if (!owner || control === visited || !document.hasFocus() || (!hintsOn && owner !== chkToolTip)) {
      if (control !== visited) hideHint();
      return;
    }
    visited = control;
    hint.lang = hintLang;
    hint.textContent = hintText(owner.id);
    hint.hidden = false;
    // Below the pointer, kept within the screen.
    const box = form.getBoundingClientRect();
    const scale = box.width / form.offsetWidth || 1;
    const room = document.documentElement.clientWidth;
    let x = pointer.x + 2, y = pointer.y + 18;
    if (x + hint.offsetWidth * scale > room) x = Math.max(0, room - hint.offsetWidth * scale);
    hint.style.left = (x - box.left) / scale + 'px';
    hint.style.top = (y - box.top) / scale + 'px';
    hintUp = true;
    clearTimeout(sleepTimer);
    sleepTimer = setTimeout(hideHint, HINT_SHOW_MS);
  }

  form.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'touch') return;
    pointer = { x: event.clientX, y: event.clientY };
    const control = controlAt(event.target);
    if (control !== pointedAt) {
      if (pointedAt === visited) visited = null; // the visit ended
      pointedAt = control;
    }
    clearTimeout(wakeTimer);
    if (event.buttons || !control) {
      if (!control) hideHint();
      return;
    }
    wakeTimer = setTimeout(() => showHint(control), hintUp ? HINT_NEXT_MS : HINT_WAKE_MS);
  });
  form.addEventListener('pointerleave', () => {
    clearTimeout(wakeTimer);
    visited = pointedAt = null;
    hideHint();
  });
  for (const type of ['pointerdown', 'wheel']) document.addEventListener(type, hideHint, { capture: true, passive: true });
  window.addEventListener('blur', () => {
    clearTimeout(wakeTimer);
    hideHint();
  });

  // ---- The whole window scales to a narrow screen, and fills a touch screen.
  function fitToScreen() {
    const width = document.documentElement.clientWidth, height = window.innerHeight;
    const touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    let scale = 1;
    if (touch) scale = Math.min(width / 442, height / 249);
    else if (width < 442) scale = width / 442;
    scale = Math.max(0.25, Math.floor(scale * 1000) / 1000);
    document.documentElement.style.setProperty('--scale', String(scale));
  }
  window.addEventListener('resize', fitToScreen);
  fitToScreen();

  startState();
}
