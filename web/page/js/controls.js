// The page's controls, found once, and what the other parts ask about them.
import { PAGE_LAYOUT } from './generated.js';

export function findControls() {
  const $ = (id) => document.getElementById(id);
  const ui = {
    $,
    form: $('Form1'),
    edtKey1: $('edtKey1'), edtKey2: $('edtKey2'), edtLen: $('edtLen'),
    edtImgPwd: $('edtImgPwd'), edtRandomPwd: $('edtRandomPwd'),
    chkUpperCase: $('chkUpperCase'), chkLowerCase: $('chkLowerCase'), chkNumber: $('chkNumber'),
    chkToolTip: $('chkToolTip'),
    hint: $('Hint'),
  };
  // The left tabbed control's pages, with the Generate button that Enter
  // clicks and the field that Ctrl+Tab moves the focus to.
  ui.modes = [
    { tab: $('TabSheet1Tab'), sheet: $('TabSheet1'), generate: $('btnImagePwd'), firstField: ui.edtKey1 },
    { tab: $('TabSheet2Tab'), sheet: $('TabSheet2'), generate: $('btnRandomPwd'), firstField: ui.edtRandomPwd },
  ];
  ui.strips = [
    { strip: $('PageControl1'), box: $('PageControl1').parentElement, pages: ui.modes },
    { strip: $('PageControl2'), box: $('PageControl2').parentElement, pages: [{ tab: $('TabSheet3Tab'), sheet: $('TabSheet3') }] },
  ];
  // One cycle for both modes, the window's (its layout's tab stops): the
  // controls of the page not shown are passed over.
  ui.tabOrder = PAGE_LAYOUT.tabStops.map($);

  ui.isEdit = (el) => el instanceof HTMLInputElement && el.type === 'text';
  ui.isButton = (el) => el instanceof HTMLButtonElement;
  ui.isCheckBox = (el) => el instanceof HTMLInputElement && el.type === 'checkbox';
  ui.shown = (el) => !el.closest('[hidden]');
  ui.shownMode = () => ui.modes.find((m) => !m.sheet.hidden);
  return ui;
}
