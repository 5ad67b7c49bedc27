// Field rules: what a field takes is the engine's to say. Each way text
// comes in (a key, a paste, a drop, an input method) keeps only the start of
// the new text that the field takes between what stays around it, and
// `refused(field, why)` tells when some of it was left out.
function fieldText(ui, engine, refused) {
  const { edtKey1, edtKey2, edtLen } = ui;
  const accepted = new Map(); // the last text each limited field was seen to hold within its rules
  const limited = [edtKey1, edtKey2, edtLen];

  // Writing the same text again would still move the caret and drop the selection.
  function write(field, text) {
    if (field.value !== text) field.value = text;
    accepted.set(field, field.value);
  }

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
      if (fit.units < inserted.length) refused(field, fit.stop);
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
      refused(field, fit.stop);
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
      if (fit.units < text.length) refused(field, fit.stop);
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

  return { write };
}
