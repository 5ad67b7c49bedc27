// The window's behaviour in the page. Every password, every field rule and
// every corrected input comes from the engine; the page only moves texts
// between the controls and the engine, and keeps the window's keyboard,
// hint and focus rules.
function startPage(engine) {
  const ui = findControls();
  const texts = pageTexts();
  const focusStop = focusStopper(ui);
  const hints = hintRules(ui, texts);
  const modes = modeSwitch(ui, focusStop);
  keyboardRules(ui, modes, focusStop);
  const fields = fieldText(ui, engine);

  // The layout's initial values, as at start.
  function startState() {
    for (const field of [ui.edtKey1, ui.edtKey2, ui.edtImgPwd, ui.edtRandomPwd]) fields.write(field, '');
    fields.write(ui.edtLen, '8');
    ui.chkUpperCase.checked = ui.chkLowerCase.checked = ui.chkNumber.checked = true;
    ui.chkToolTip.checked = false;
    hints.reset();
    modes.reset();
    ui.strips[0].strip.focus();
  }

  actions(ui, engine, fields, startState);
  window.addEventListener('resize', fitToScreen);
  fitToScreen();
  startState();
}

loadKelvaroEngine().then(startPage);
