// Field rules: what a field takes, and what becomes of an edit, is the
// engine's to say, by the window's own C++ rule (FieldRules::Insert and
// Edit). Each way text comes in (a key, a paste, a drop, an input method)
// keeps what typing it character by character would keep between what stays
// around it, and `refused(field, leftOut)` tells when some of it was left out.
export function fieldText(ui, engine, refused) {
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
    } catch {
      done = false;
    }
    if (!done) {
      field.setRangeText(text, start, end, 'end');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    }
  }

  // After any change the browser made on its own: the window's edit rule
  // says whether it stands, is undone, or is rewritten to what the field keeps.
  function keepToRules(field, raw) {
    const before = accepted.get(field);
    const after = field.value;
    const outcome = engine.fieldEdit(field.id, before, after, field.selectionEnd ?? after.length, raw);
    let text = after, caret = after.length;
    if (outcome.action === 'refuse') text = before, caret = before.length;
    else if (outcome.action === 'rewrite') text = outcome.text, caret = outcome.caret;
    if (field.value !== text) {
      field.value = text;
      field.setSelectionRange(caret, caret);
    }
    accepted.set(field, text);
    if (outcome.leftOut.reasons.length) refused(field, outcome.leftOut);
  }

  // What a field keeps of an insertion at the selection: it looks at no
  // more of it than it can keep (and what the tip needs), so a paste of any
  // size costs what the field holds.
  function judge(field, inserted) {
    const [start, end] = selectionOf(field);
    const head = field.value.slice(0, start), tail = field.value.slice(end);
    const seen = inserted.slice(0, engine.unitsSeen(field.id, head.length + tail.length));
    const fit = engine.fieldInsert(field.id, head, seen, tail);
    return { fit, whole: seen.length === inserted.length && fit.leftOut.reasons.length === 0 };
  }

  // Puts in what the field keeps, as typing, and says what was left out.
  function insertKept(field, fit) {
    if (fit.text) insertText(field, fit.text);
    if (fit.leftOut.reasons.length) refused(field, fit.leftOut);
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
      const { fit, whole } = judge(field, inserted);
      if (whole) return;
      event.preventDefault();
      insertKept(field, fit);
    });

    // The clipboard's text as it is: a browser would make a pasted text one
    // line before the field sees it, where the field cuts it at its first line break.
    field.addEventListener('paste', (event) => {
      const text = event.clipboardData ? event.clipboardData.getData('text/plain') : null;
      if (text === null) return;
      event.preventDefault();
      insertKept(field, judge(field, text).fit);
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
