// Hints: shown when the pointer has rested on a control, at once when it
// moves to another control while a hint is up, gone after their time or at
// any key, button or wheel. A touch screen has no pointer that rests: there a
// control shows its hint when it is touched. Only "Show hint" shows its own
// while they are off.
import { PAGE_LAYOUT } from './generated.js';

// The window's timings (kelvaro/sign_timings.h, given to the page at its build).
const HINT_WAKE_MS = PAGE_LAYOUT.timings.kHintWakeUpMs;
const HINT_SHOW_MS = PAGE_LAYOUT.timings.kHintShowMs;
const HINT_NEXT_MS = PAGE_LAYOUT.timings.kHintNextMs; // while a hint is up, the next control's comes at once

export function hintRules(ui, texts) {
  const { form, hint, chkToolTip } = ui;
  let on = false;
  let pointedAt = null; // the control under the pointer
  let visited = null; // the control whose hint was shown during this visit
  let hintUp = false;
  let wakeTimer = 0, sleepTimer = 0;
  let pointer = { x: 0, y: 0 };

  // Each focusable control carries its hint (the frame's for the length
  // field) as its description for assistive technology.
  const descriptions = document.createElement('div');
  descriptions.hidden = true;
  form.appendChild(descriptions);
  const describe = (control, id) => {
    const text = document.createElement('span');
    text.id = 'Description-' + control.id;
    text.lang = texts.lang;
    text.textContent = texts.hint(id);
    descriptions.appendChild(text);
    control.setAttribute('aria-describedby', text.id);
  };
  for (const control of ui.tabOrder) {
    if (!control.getAttribute('role') && texts.hint(control.id)) describe(control, control.id);
  }
  describe(ui.edtLen, 'GroupBox2');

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
      if (texts.hasHint(el.id)) return el;
    }
    return null;
  }

  function hide() {
    clearTimeout(sleepTimer);
    hint.hidden = true;
    hintUp = false;
  }

  // Below the pointer, or below a touched control (the finger covers the
  // point), kept within the screen.
  function place(touched) {
    const box = form.getBoundingClientRect();
    const scale = box.width / form.offsetWidth || 1;
    const room = document.documentElement.clientWidth;
    let x = pointer.x + 2, y = pointer.y + 18;
    if (touched) {
      const at = touched.getBoundingClientRect();
      x = at.left;
      y = at.bottom + 4;
    }
    if (x + hint.offsetWidth * scale > room) x = Math.max(0, room - hint.offsetWidth * scale);
    hint.style.left = (x - box.left) / scale + 'px';
    hint.style.top = (y - box.top) / scale + 'px';
  }

  function show(control, touched) {
    const owner = hintOwner(control);
    if (!owner || control === visited || !document.hasFocus() || (!on && owner !== chkToolTip)) {
      if (control !== visited) hide();
      return;
    }
    visited = control;
    hint.lang = texts.lang;
    hint.textContent = texts.hint(owner.id);
    hint.hidden = false;
    place(touched);
    hintUp = true;
    clearTimeout(sleepTimer);
    sleepTimer = setTimeout(hide, HINT_SHOW_MS);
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
      if (!control) hide();
      return;
    }
    wakeTimer = setTimeout(() => show(control), hintUp ? HINT_NEXT_MS : HINT_WAKE_MS);
  });
  // A touch shows the touched control's hint once the finger is up (a touch
  // that is no tap, such as a scroll, shows none).
  form.addEventListener('pointerup', (event) => {
    if (event.pointerType !== 'touch') return;
    const control = controlAt(event.target);
    visited = null;
    if (control) show(control, (control.type === 'checkbox' && control.closest('label')) || control);
  });
  form.addEventListener('pointercancel', (event) => {
    if (event.pointerType === 'touch') hide();
  });
  form.addEventListener('pointerleave', (event) => {
    if (event.pointerType === 'touch') return; // a finger leaves whenever it is lifted
    clearTimeout(wakeTimer);
    visited = pointedAt = null;
    hide();
  });
  // Any key, before the keyboard's rules act on it.
  document.addEventListener('keydown', hide, true);
  for (const type of ['pointerdown', 'wheel']) document.addEventListener(type, hide, { capture: true, passive: true });
  window.addEventListener('blur', () => {
    clearTimeout(wakeTimer);
    hide();
  });
  chkToolTip.addEventListener('change', () => {
    on = chkToolTip.checked;
  });

  // Off, as at start.
  function reset() {
    on = false;
    hide();
  }

  return { reset };
}
