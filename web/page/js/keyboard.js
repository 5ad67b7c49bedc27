// The window's keys: the underlined letters (with Alt, or alone on a button
// or a check box), Enter for the shown mode's Generate, Tab and Shift+Tab
// round the stops, Ctrl+Tab between the modes, the arrows on a tab strip.

// Moves the focus to a stop; an edit field reached so has its text selected.
export function focusStopper(ui) {
  return (control) => {
    control.focus();
    if (ui.isEdit(control)) control.select();
  };
}

export function keyboardRules(ui, modes, focusStop) {
  const { form, $, isButton, isCheckBox, shown } = ui;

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

  function walkTabOrder(forward) {
    const stops = ui.tabOrder.filter(shown);
    const at = stops.indexOf(document.activeElement);
    const next = at < 0 ? (forward ? 0 : stops.length - 1) : (at + (forward ? 1 : stops.length - 1)) % stops.length;
    focusStop(stops[next]);
  }

  document.addEventListener('keydown', (event) => {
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
      ui.shownMode().generate.click();
      return;
    }
    if (event.key === 'Tab' && !event.altKey && !event.metaKey) {
      event.preventDefault();
      if (event.ctrlKey) modes.switchPage(!event.shiftKey);
      else walkTabOrder(!event.shiftKey);
      return;
    }
    if (modes.arrowKey(event)) event.preventDefault();
  }, true);
}
