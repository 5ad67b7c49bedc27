// The web page's engine against the other fronts, in Node.js: the module and
// loader the page inlines give every golden image password (from the bytes
// the window would pass, and from the texts a user would type), and the
// module's code page 932 table equals the C library's CP932 for every BMP
// character.
//   node engine-check.mjs WASM CP932_LIST GOLDEN_TSV
// CP932_LIST: "character code" lines in hex, as `make_cp932_table --list`
// writes them from the C library's iconv.
import fs from 'node:fs';
import path from 'node:path';
import {readGolden} from './golden.mjs';

const [wasmPath, listPath, goldenPath] = process.argv.slice(2);
if (!goldenPath) {
  console.error('usage: node engine-check.mjs WASM CP932_LIST GOLDEN_TSV');
  process.exit(2);
}
// The loader as the page inlines it, with the module and the constants the
// build generated from the module's header and the field table
// (BUILD/web/loader.js); the field table also as BUILD/web/fields.js: the
// limits below are its.
const loader = fs.readFileSync(path.join(path.dirname(wasmPath), '..', 'loader.js'), 'utf8');
const fieldTable = fs.readFileSync(path.join(path.dirname(wasmPath), '..', 'fields.js'), 'utf8');
const [load, inlined] = new Function(loader + '\nreturn [loadKelvaroEngine, KELVARO_WASM_BASE64];')();
if (inlined !== fs.readFileSync(wasmPath).toString('base64')) {
  console.log(`FAIL the loader beside ${wasmPath} carries another module`);
  process.exit(1);
}
const engine = await load();
const FIELDS = new Function(fieldTable + '\nreturn KELVARO_FIELDS;')();
const limit = Object.fromEntries(FIELDS.fields.map(f => [f.control, f.maxBytes]));

let failures = 0;
function fail(message) {
  failures++;
  console.log('FAIL ' + message);
}
function same(what, got, want) {
  if (JSON.stringify(got) !== JSON.stringify(want))
    fail(`${what}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
}

// The C library's table, both ways (the smallest character for a shared code).
const codeOf = new Map();
const charOf = new Map();
for (const line of fs.readFileSync(listPath, 'utf8').split('\n')) {
  if (!line) continue;
  const [c, code] = line.split(' ').map(h => parseInt(h, 16));
  codeOf.set(c, code);
  if (!charOf.has(code)) charOf.set(code, c);
}
if (codeOf.size < 9000) fail(`${listPath}: only ${codeOf.size} characters`);

// Every BMP character, the surrogates included.
let differ = 0;
for (let c = 0; c <= 0xFFFF; c++) {
  const got = engine.checks.code(c);
  const want = codeOf.has(c) ? codeOf.get(c) : null;
  if (got !== want && differ++ < 20)
    fail(`U+${c.toString(16).padStart(4, '0')}: module ${got?.toString(16)}, C library ${want?.toString(16)}`);
}
if (differ > 20) fail(`... ${differ} characters differ in all`);

const ascii = t => [...t].map(c => c.charCodeAt(0));
// Code page 932 bytes as the text a user would type, or null when they are
// no text (a byte that starts no code).
function toText(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i++) {
    if (charOf.has(bytes[i])) text += String.fromCharCode(charOf.get(bytes[i]));
    else if (i + 1 < bytes.length && charOf.has(bytes[i] << 8 | bytes[i + 1])) text += String.fromCharCode(charOf.get(bytes[i] << 8 | bytes[++i]));
    else return null;
  }
  return text;
}

const rows = readGolden(goldenPath).map((r) => ({...r, want: {password: r.password, lengthText: r.lengthShown,
                                                               digits: r.digitsAfter, key2Text: r.key2Shown}}));
if (rows.length < 80) fail(`${goldenPath}: only ${rows.length} rows`);

let typed = 0;
for (const row of rows) {
  const where = `line ${row.line} (${row.description})`;
  const settings = {upper: row.upper, lower: row.lower, digits: row.digits};
  same(where + ' from bytes',
       engine.checks.imagePasswordFromBytes({...settings, key1: row.key1, key2: ascii(row.key2), length: ascii(row.length)}),
       row.want);
  const key1 = toText(row.key1);
  if (key1 === null) continue;
  // Typed: what the fields can hold gives the same password; a text past a
  // field's limit, or holding a line break or NUL, is refused.
  const got = engine.imagePassword({...settings, key1, key2: row.key2, length: row.length});
  const fits = row.key1.length <= limit.edtKey1 && row.key2.length <= limit.edtKey2 &&
               row.length.length <= limit.edtLen &&
               !/[\r\n\0]/.test(key1 + row.key2 + row.length);
  if (fits) {
    typed++;
    same(where + ' typed', got, row.want);
  } else {
    same(where + ' typed, refused', got, null);
  }
}
if (typed < 70) fail(`only ${typed} rows typed`);

// The random password: one generator for the page's life, reseeded from the
// clock's whole seconds after every image password.
const realNow = Date.now;
Date.now = () => 1765800000123;
const settings = {length: '12', upper: true, lower: true, digits: true};
const image = {key1: 'abc', key2: '12345', length: '8', upper: true, lower: true, digits: true};
engine.imagePassword(image);
const first = engine.randomPassword(settings);
const second = engine.randomPassword(settings);
engine.imagePassword(image);
Date.now = () => 1765800000999;  // the same second
same('random password after an image password, same second', engine.randomPassword(settings), first);
if (first.password === second.password) fail('two random passwords in a row are the same');
same('random password length', [first.password.length, first.lengthText], [12, '12']);
same('random password, no class chosen', engine.randomPassword({length: '3', upper: false, lower: false, digits: false}).digits, true);
Date.now = realNow;

// The field rules reach the page unchanged.
const inserted = (field, head, text, tail) => {
  const r = engine.fieldInsert(field, head, text, tail);
  return [r.units, r.stop, r.text, r.leftOut];
};
same('Keyword1, one byte past', inserted('edtKey1', '', 'a'.repeat(limit.edtKey1 + 1), ''),
     [limit.edtKey1, 'tooLong', 'a'.repeat(limit.edtKey1), {reasons: ['tooLong'], some: true, noCode: []}]);
same('Keyword1, double-byte at the limit', inserted('edtKey1', 'a'.repeat(limit.edtKey1 - 1), 'あ', ''),
     [0, 'tooLong', '', {reasons: ['tooLong'], some: false, noCode: []}]);
same('a paste keeps what typing keeps', inserted('edtKey1', 'he', 'xé😀y\nz', 'llo'),
     [2, 'noCode', 'xy', {reasons: ['lineBreak', 'noCode'], some: true, noCode: ['é', '😀']}]);
same('the edit rule: a paste inside a text', engine.fieldEdit('edtKey1', 'hello', 'hexéyllo', 5, null),
     {action: 'rewrite', caret: 4, leftOut: {reasons: ['noCode'], some: true, noCode: ['é']}, text: 'hexyllo'});
same('the edit rule: a drop as it came', engine.fieldEdit('edtKey1', 'ab', 'ab c', 4, ' c\nd'),
     {action: 'rewrite', caret: 4, leftOut: {reasons: ['lineBreak'], some: true, noCode: []}, text: 'ab c'});
same('the edit rule: nothing kept is refused', engine.fieldEdit('edtKey1', 'ab', 'abé', 3, null),
     {action: 'refuse', caret: 0, leftOut: {reasons: ['noCode'], some: false, noCode: ['é']}});
same('the edit rule: a replacement keeps what fits', engine.fieldEdit('edtKey1', 'abc', 'xé', 2, null),
     {action: 'rewrite', caret: 1, leftOut: {reasons: ['noCode'], some: true, noCode: ['é']}, text: 'x'});
same('the edit rule: no insertion is refused', engine.fieldEdit('edtKey1', 'abc', 'aéc', 1, null),
     {action: 'refuse', caret: 0, leftOut: {reasons: ['noCode'], some: false, noCode: []}});
same('the edit rule: a deletion stands', engine.fieldEdit('edtKey1', 'abc', 'ac', 1, null),
     {action: 'accept', caret: 0, leftOut: {reasons: [], some: false, noCode: []}});
same('a paste is looked at up to twice the limit and one', engine.unitsSeen('edtKey2', 3), 2 * limit.edtKey2 + 1 - 3);
same('Keyword2, line break', engine.fieldTake('edtKey2', '12\n3'), {units: 2, stop: 'lineBreak'});
same('length, NUL', engine.fieldTake('edtLen', '1\0'), {units: 1, stop: 'nul'});
same('no code: é', engine.fieldTake('edtKey1', 'aé'), {units: 1, stop: 'noCode'});
same('no code: outside the BMP', engine.fieldTake('edtKey1', '😀'), {units: 0, stop: 'noCode'});
same('¥ and 〜 and ～', engine.fieldTake('edtKey1', '¥〜～ｱ'), {units: 4, stop: 'none'});
same('random password field has no limit', engine.fieldTake('edtRandomPwd', 'x'.repeat(100000)), {units: 100000, stop: 'none'});

console.log(failures ? `${failures} failures` : `all passed (${rows.length} golden rows, ${typed} typed; 65536 characters)`);
process.exit(failures ? 1 : 0);
