// The window's behaviour in the page. Every password, every field rule and
// every corrected input comes from the engine; the page only moves texts
// between the controls and the engine, and keeps the window's keyboard,
// hint and focus rules.
import { loadKelvaroEngine } from '../../engine.js';
import { findControls } from './controls.js';
import { pageTexts } from './texts.js';
import { focusStopper, keyboardRules } from './keyboard.js';
import { hintRules } from './hints.js';
import { refusalTip } from './refusal_tip.js';
import { modeSwitch } from './modes.js';
import { labelTaps } from './label_tap.js';
import { fieldText } from './field_text.js';
import { actions } from './actions.js';
import { fitToScreen } from './screen.js';

function startPage(engine) {
  const ui = findControls();
  const texts = pageTexts();
  const focusStop = focusStopper(ui);
  const hints = hintRules(ui, texts);
  const tip = refusalTip(ui, texts);
  const modes = modeSwitch(ui, focusStop);
  keyboardRules(ui, modes, focusStop);
  labelTaps(ui);
  const fields = fieldText(ui, engine, tip.show);

  // The layout's initial values, as at start.
  function startState() {
    for (const field of [ui.edtKey1, ui.edtKey2, ui.edtLen, ui.edtImgPwd, ui.edtRandomPwd]) {
      fields.write(field, texts.defaultText(field.id));
    }
    ui.chkUpperCase.checked = ui.chkLowerCase.checked = ui.chkNumber.checked = true;
    ui.chkToolTip.checked = false;
    hints.reset();
    tip.hide();
    modes.reset();
    ui.strips[0].strip.focus();
  }

  actions(ui, engine, fields, startState);
  window.addEventListener('resize', fitToScreen);
  fitToScreen();
  // The controls come to life only now that the engine runs.
  for (const control of ui.form.querySelectorAll('input, button')) control.disabled = false;
  startState();
}

// Without a working engine the page says so, and its controls stay disabled.
function engineMissing(error) {
  const message = document.getElementById('Message');
  message.textContent = typeof WebAssembly === 'object'
    ? `Kelvaro's engine did not start in this browser (${error && error.name ? error.name : 'WebAssembly failed'}): the fields stay disabled. Try another browser, or use the Kelvaro program.`
    : 'Kelvaro makes its passwords with WebAssembly, which this browser does not offer here: the fields stay disabled. Turn WebAssembly on, try another browser, or use the Kelvaro program.';
  message.hidden = false;
}

if (typeof WebAssembly === 'object') loadKelvaroEngine().then(startPage, engineMissing);
else engineMissing(null);
