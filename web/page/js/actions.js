// The buttons: Generate in each mode, Copy, and Quit.
export function actions(ui, engine, fields, startState) {
  const { $, edtKey1, edtKey2, edtLen, edtImgPwd, edtRandomPwd, chkUpperCase, chkLowerCase, chkNumber } = ui;
  const { write } = fields;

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
}
