// A tap on a field's label (Keyword1, Keyword2, Password) focuses its field,
// as a form's labels do on a touch screen, where the label is the larger
// part of the target. A mouse click on a label does nothing, as in the window.
export function labelTaps(ui) {
  let pointer = '';
  ui.form.addEventListener('pointerdown', (event) => { pointer = event.pointerType; }, { capture: true, passive: true });
  ui.form.addEventListener('click', (event) => {
    const label = event.target.closest('.label[data-for]');
    if (!label || pointer !== 'touch') return;
    const field = ui.$(label.dataset.for);
    if (ui.shown(field) && !field.disabled) field.focus();
  });
}
