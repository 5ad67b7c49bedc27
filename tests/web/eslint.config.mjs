// ESLint's checks of the page's script (ES modules, put into one file by
// web/assemble.py), its loader, its service worker (a plain worker script)
// and these tests (Node.js modules whose callbacks also run in the page).
// Run from the project's root: scripts/check-js.sh. A name that a module
// neither declares nor imports, or declares and never uses, is an error.
import js from '@eslint/js';
import globals from 'globals';

// The page's elements that the tests' callbacks in the page name by their
// ids, as a browser lets a page's scripts do.
const PAGE_IDS = Object.fromEntries(['Form1', 'Hint', 'Label7', 'TabSheet1', 'TabSheet2', 'TabSheet3', 'chkLowerCase',
  'chkNumber', 'chkToolTip', 'chkUpperCase', 'edtImgPwd', 'edtKey1', 'edtKey2', 'edtLen', 'edtRandomPwd']
  .map((id) => [id, 'readonly']));

export default [
  js.configs.recommended,
  {
    files: ['web/page/js/*.js', 'web/engine.js'],
    languageOptions: { sourceType: 'module', globals: globals.browser },
  },
  {
    files: ['web/sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
  {
    files: ['tests/web/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser, ...PAGE_IDS } },
    // The tests look for control characters in texts on purpose.
    rules: { 'no-control-regex': 'off' },
  },
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: { 'no-undef': 'error', 'no-unused-vars': 'error' },
  },
];
