// The hints, as designed under a Japanese browser language, in English otherwise.
const HINTS = {
  Label7: ['パスワード生成ツール', 'Password generator'],
  btnEnd: ['終了', 'Quit Kelvaro'],
  edtKey1: ['任意の文字列を入力してください', 'Enter any text'],
  edtKey2: ['任意の数字を入力してください', 'Enter any number'],
  Label6: ['この範囲で指定してください', 'Enter a value in this range'],
  edtImgPwd: ['生成されたパスワードが表示されます', 'The generated password appears here'],
  btnImagePwd: ['Key1とKey2を元にパスワードを生成します', 'Make a password from Keyword1 and Keyword2'],
  btnCopyImgPwd: ['パスワードをクリップボードにコピーします', 'Copy the password to the clipboard'],
  edtRandomPwd: ['生成されたパスワードが表示されます', 'The generated password appears here'],
  btnRandomPwd: ['ランダムにパスワードを生成します', 'Make a random password'],
  btnCopyRandomPwd: ['パスワードをクリップボードにコピーします', 'Copy the password to the clipboard'],
  GroupBox1: ['パスワードに使用可能な文字', 'Characters a password may contain'],
  chkUpperCase: ['英大文字', 'Upper-case letters'],
  chkLowerCase: ['英小文字', 'Lower-case letters'],
  chkNumber: ['数字', 'Digits'],
  GroupBox2: ['生成されるパスワードの文字数', 'Number of characters in the password'],
  Label4: ['この範囲で指定してください', 'Enter a value in this range'],
  chkToolTip: ['各部のヒントを表示する', 'Show a hint for each part of the window'],
};

// The language of the texts: Japanese under a Japanese browser language, English otherwise.
function pageTexts() {
  const language = String((navigator.languages && navigator.languages[0]) || navigator.language || '').toLowerCase();
  const japanese = language === 'ja' || language.startsWith('ja-');
  return {
    lang: japanese ? 'ja' : 'en',
    hasHint: (id) => Boolean(HINTS[id]),
    hint: (id) => (HINTS[id] ? HINTS[id][japanese ? 0 : 1] : ''),
  };
}
