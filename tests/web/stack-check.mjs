// The module's stack after every call from JavaScript: each export wipes only
// the part of the stack its work may use (kWorkStackBytes in web/contract.h),
// so no call may reach below that. The stack past it is filled with a
// pattern before every call; a call that wrote there, or made the module fall
// back to wiping the whole stack, changes the pattern, and the check names
// the export. Every export is called, through the loader, with the inputs
// that go deepest: the golden rows, long pastes, every kind of refusal.
//   node stack-check.mjs WASM GOLDEN_TSV
import fs from 'node:fs';
import path from 'node:path';
import {readGolden} from './golden.mjs';

const [wasmPath, goldenPath] = process.argv.slice(2);
if (!goldenPath) {
  console.error('usage: node stack-check.mjs WASM GOLDEN_TSV');
  process.exit(2);
}
// The loader as the page inlines it, with the module and its constants (BUILD/web/loader.js).
const loader = fs.readFileSync(path.join(path.dirname(wasmPath), '..', 'loader.js'), 'utf8');
const [load, C, inlined] = new Function(loader + '\nreturn [loadKelvaroEngine, KELVARO_CONTRACT, KELVARO_WASM_BASE64];')();
if (inlined !== fs.readFileSync(wasmPath).toString('base64')) {
  console.log(`FAIL the loader beside ${wasmPath} carries another module`);
  process.exit(1);
}
const stackBytes = C.kWorkStackBytes, guardBytes = C.kStackGuardBytes;

let failures = 0;
const fail = (message) => { failures++; console.log('FAIL ' + message); };

// The instance the loader makes, with each export wrapped in the check.
const Pattern = 0xA5;
const calls = new Map();
let deepest = 0;
const RealInstance = WebAssembly.Instance;
WebAssembly.Instance = function (module, imports) {
  const instance = new RealInstance(module, imports);
  const raw = instance.exports;
  const wrapped = {};
  for (const [name, value] of Object.entries(raw)) {
    if (typeof value !== 'function' || name.startsWith('stack') || name === '_initialize') {
      wrapped[name] = value;
      continue;
    }
    wrapped[name] = (...args) => {
      // At rest the stack pointer is the stack's top: no frame is live.
      const top = raw.stackSave();
      const memory = new Uint8Array(raw.memory.buffer);
      // where the pattern starts, going down: the wipe and its guard band are
      // measured from the export's own frame, a little below the top
      const below = top - stackBytes - 2 * guardBytes;
      const bottom = below - 16384;  // well inside the stack, whose size is 64 KiB
      memory.fill(Pattern, bottom, below);
      const result = value(...args);
      const after = new Uint8Array(raw.memory.buffer);
      let changed = -1;
      for (let at = bottom; at < below; at++) {
        if (after[at] !== Pattern) { changed = at; break; }
      }
      calls.set(name, (calls.get(name) ?? 0) + 1);
      if (changed >= 0) {
        deepest = Math.max(deepest, top - changed);
        if (calls.get(name + ' failed') === undefined) {
          calls.set(name + ' failed', 1);
          fail(`${name}: the stack changed ${top - changed} bytes below its top, past the ${stackBytes} + ${guardBytes} its wipe and guard cover`);
        }
      }
      after.fill(0, bottom, below);
      return result;
    };
  }
  return {exports: wrapped};
};
const engine = await load();

const ascii = (t) => [...t].map((c) => c.charCodeAt(0));
for (const row of readGolden(goldenPath)) {
  const settings = {upper: row.upper, lower: row.lower, digits: row.digits};
  engine.checks.imagePasswordFromBytes({...settings, key1: row.key1, key2: ascii(row.key2), length: ascii(row.length)});
  engine.imagePassword({...settings, key1: 'パスワード' + row.description.slice(0, 10), key2: row.key2.length <= 8 ? String.fromCharCode(...row.key2) : '1', length: '16'});
  engine.randomPassword({...settings, length: String.fromCharCode(...row.length).slice(0, 2)});
}
const long = '合言葉'.repeat(100000);
for (const field of ['edtKey1', 'edtKey2', 'edtLen', 'edtImgPwd', 'edtRandomPwd']) {
  engine.fieldTake(field, long);
  engine.fieldTake(field, 'x'.repeat(200000) + 'é');
  engine.fieldInsert(field, 'a'.repeat(20), long, 'b'.repeat(20));
  engine.fieldInsert(field, '', '1\n2\0', '');
  engine.fieldInsert(field, 'ab', '😀', 'cd');
  engine.unitsSeen(field, 40);
  // Edits as the page's fields make them: typed, dropped (a drop comes
  // whole, with what came), a line break in it, cut.
  engine.fieldEdit(field, 'abc', 'abXc', 3, 'X');
  engine.fieldEdit(field, 'abc', 'a' + long + 'bc', long.length + 1, long);
  engine.fieldEdit(field, 'abc', 'ab1\n2c', 3, '1\n2');
  engine.fieldEdit(field, 'password', 'pass', 4, null);
}
for (let c = 0; c <= 0xFFFF; c += 7) engine.checks.code(c);
engine.wipe();

for (const name of ['kelvaro_text', 'kelvaro_take', 'kelvaro_insert', 'kelvaro_set_field', 'kelvaro_field_bytes',
                    'kelvaro_image_pwd', 'kelvaro_random_pwd', 'kelvaro_output', 'kelvaro_code', 'kelvaro_wipe',
                    'kelvaro_edit', 'kelvaro_report', 'kelvaro_units_seen']) {
  if (!calls.get(name)) fail(`${name} was never called`);
}
console.log(failures ? `${failures} failures` : `all passed (${[...calls.values()].reduce((a, b) => a + b, 0)} calls, each within ${stackBytes} + ${guardBytes} bytes of stack)`);
process.exit(failures ? 1 : 0);
