// The sign that a field refused what was typed or pasted, or kept only part
// of it: a tip under the field, in the user's language, shown whatever "Show
// hint" says, and read out by screen readers (an alert). The next key (a
// modifier alone is none), a tap or click, the wheel, the page losing the
// focus or a few seconds remove it.
import { PAGE_LAYOUT } from './generated.js';

const REFUSAL_TIP_MS = PAGE_LAYOUT.timings.kRefusalTipMs; // the window's (kelvaro/sign_timings.h)
const MODIFIER_KEYS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock', 'Fn']);

export function refusalTip(ui, texts) {
  const { form } = ui;
  const tip = ui.$('RefusalTip');
  let timer = 0;

  function hide() {
    clearTimeout(timer);
    if (tip.textContent) tip.textContent = '';
  }

  // `what`: what an edit left out, or one reason's name.
  function show(field, what) {
    const text = typeof what === 'string' ? texts.refusal(what, field.id) : texts.leftOut(what, field.id);
    if (!text) return;
    tip.lang = texts.lang;
    tip.textContent = text;
    // Under the field, kept within the window.
    const box = form.getBoundingClientRect();
    const scale = box.width / form.offsetWidth || 1;
    const at = field.getBoundingClientRect();
    const left = Math.max(0, Math.min((at.left - box.left) / scale, form.offsetWidth - tip.offsetWidth));
    tip.style.left = left + 'px';
    tip.style.top = (at.bottom - box.top) / scale + 2 + 'px';
    clearTimeout(timer);
    timer = setTimeout(hide, REFUSAL_TIP_MS);
  }

  document.addEventListener('keydown', (event) => {
    if (!MODIFIER_KEYS.has(event.key)) hide();
  }, true);
  for (const type of ['pointerdown', 'wheel']) document.addEventListener(type, hide, { capture: true, passive: true });
  window.addEventListener('blur', hide);

  return { show, hide };
}
