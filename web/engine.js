// The page's engine: the project's C++ engine and field rules compiled to
// WebAssembly (web/exports.cpp), inlined as KELVARO_WASM_BASE64. Every text
// goes to the module as UTF-16 units and is turned into code page 932 bytes
// there, as the window and kelvaro-cli do; no rule is repeated here. Field
// numbers and the reasons a field stops come from the field table, as
// KELVARO_FIELDS (kelvaro/field_table.h, written out at build time); offsets
// and flags from the module's own header, as KELVARO_CONTRACT (web/contract.h,
// turned into JavaScript by assemble.py).
import { KELVARO_WASM_BASE64, KELVARO_CONTRACT, KELVARO_FIELDS } from './generated.js';

export async function loadKelvaroEngine() {
  const C = KELVARO_CONTRACT;
  // The fields' numbers by their controls, and the reasons a field stops,
  // from the field table.
  const FIELDS = Object.fromEntries(KELVARO_FIELDS.fields.map(f => [f.control, f.id]));
  const STOPS = KELVARO_FIELDS.refusals;
  const KEY1 = FIELDS.edtKey1, KEY2 = FIELDS.edtKey2, LENGTH = FIELDS.edtLen;
  let x;
  const wasi = {
    // The random password's seed: the calendar time, in nanoseconds.
    clock_time_get(id, precision, out) {
      new DataView(x.memory.buffer).setBigUint64(out, BigInt(Date.now()) * 1000000n, true);
      return 0;
    },
    proc_exit(status) { throw new Error('the engine stopped (' + status + ')'); },
  };
  // The browser's own decoder where there is one; else a plain loop
  // (Uint8Array.from over the string takes some 30 times as long).
  let bytes;
  if (Uint8Array.fromBase64) {
    bytes = Uint8Array.fromBase64(KELVARO_WASM_BASE64);
  } else {
    const text = atob(KELVARO_WASM_BASE64);
    bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  }
  const imports = {env: {emscripten_notify_memory_growth() {}}, wasi_snapshot_preview1: wasi};
  // Compiled at once: the module is small, and the asynchronous way waits
  // for other threads (10 to 20 ms on a busy machine against 1 to 5). A
  // browser that refuses to compile on its main thread gets the other.
  let instance;
  try {
    instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports);
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;
    instance = (await WebAssembly.instantiate(bytes, imports)).instance;
  }
  x = instance.exports;
  x._initialize();

  const view = (at, n) => new Uint8Array(x.memory.buffer, at, n);
  // A short ASCII text from bytes; a spread of the bytes into fromCharCode
  // costs more than the password it reads.
  const ascii = b => {
    let text = '';
    for (let i = 0; i < b.length; i++) text += String.fromCharCode(b[i]);
    return text;
  };
  function put(text) {
    const at = x.kelvaro_text(text.length);
    if (!at) throw new Error('out of memory');
    textBase = at;
    const units = new Uint16Array(x.memory.buffer, at, text.length);
    for (let i = 0; i < text.length; i++) units[i] = text.charCodeAt(i);
  }
  function setField(id, text) {
    put(text);
    return x.kelvaro_set_field(id, text.length) === 0;
  }
  function fit(packed) { return {units: packed >>> C.kFitShift, stop: STOPS[packed & ((1 << C.kFitShift) - 1)]}; }
  let textBase = 0;  // the text buffer, as put() or fieldEdit() last had it
  function textAt(at, n) {
    const units = new Uint16Array(x.memory.buffer, textBase + 2 * at, n);
    let text = '';
    for (let i = 0; i < n; i += 4096) text += String.fromCharCode(...units.subarray(i, i + 4096));
    return text;
  }
  // What an insertion or an edit left out: each reason by name, whether
  // more than one character came (a paste), and the characters without a code.
  function report() {
    const words = new Uint32Array(x.memory.buffer, x.kelvaro_report(), C.kReportNamed + C.kReportNamedRoom);
    const named = [];
    for (let i = 0; i < words[C.kReportNamedCount]; i++) {
      const w = words[C.kReportNamed + i];
      named.push(String.fromCharCode(w >>> 16) + (w & 0xFFFF ? String.fromCharCode(w & 0xFFFF) : ''));
    }
    return {
      action: words[C.kReportAction], units: words[C.kReportUnits], caret: words[C.kReportCaret],
      leftOut: {reasons: STOPS.filter((name, n) => words[C.kReportReasons] & (1 << n)), some: words[C.kReportSome] !== 0,
                noCode: named},
    };
  }
  // What an action writes back; the module's copies are wiped at once.
  function result(key2) {
    const o = x.kelvaro_output();
    const byte = at => view(o + at, 1)[0];
    const flags = byte(C.kOutFlags);
    const r = {
      password: ascii(view(o + C.kOutPassword, byte(C.kOutPasswordSize))),
      lengthText: ascii(view(o + C.kOutLength, byte(C.kOutLengthSize))),
      digits: (flags & C.kFlagDigits) !== 0,
    };
    if (key2 !== undefined)
      r.key2Text = flags & C.kFlagKeyword2Kept ? key2 : ascii(view(o + C.kOutKeyword2, byte(C.kOutKeyword2Size)));
    x.kelvaro_wipe();
    return r;
  }
  const flags = s => [s.upper ? 1 : 0, s.lower ? 1 : 0, s.digits ? 1 : 0];

  return {
    imagePassword(s) {
      const ok = setField(KEY1, s.key1) && setField(KEY2, s.key2) && setField(LENGTH, s.length);
      if (!ok) { x.kelvaro_wipe(); return null; }
      x.kelvaro_image_pwd(...flags(s));
      return result(s.key2);
    },
    randomPassword(s) {
      if (!setField(LENGTH, s.length)) { x.kelvaro_wipe(); return null; }
      x.kelvaro_random_pwd(...flags(s));
      return result();
    },
    // What a field keeps of an insertion, as typing it would: {units, stop}
    // as before, the kept text and what was left out.
    fieldInsert(field, head, inserted, tail) {
      put(head + inserted + tail);
      const r = fit(x.kelvaro_insert(FIELDS[field], head.length, inserted.length, tail.length));
      r.text = textAt(head.length, r.units);
      r.leftOut = report().leftOut;
      x.kelvaro_wipe();
      return r;
    },
    // How many units of an insertion between `around` units the field looks at.
    unitsSeen(field, around) { return x.kelvaro_units_seen(FIELDS[field], around) >>> 0; },
    // The window's edit rule: what becomes of an edit that turned `before`
    // into `after` (caret at `caret`); `given`, when not null, is the
    // insertion as it came. {action: 'accept' | 'refuse' | 'rewrite', text,
    // caret, leftOut (reasons empty when nothing is to be told)}.
    fieldEdit(field, before, after, caret, given) {
      const extra = given ?? '';
      const all = before + after + extra;
      const at = x.kelvaro_text(all.length + after.length + extra.length);
      if (!at) throw new Error('out of memory');
      textBase = at;
      const units = new Uint16Array(x.memory.buffer, at, all.length);
      for (let i = 0; i < all.length; i++) units[i] = all.charCodeAt(i);
      x.kelvaro_edit(FIELDS[field], before.length, after.length, caret, 1, given === null ? 0xFFFFFFFF : given.length);
      const r = report();
      const result = {action: ['accept', 'refuse', 'rewrite'][r.action], caret: r.caret, leftOut: r.leftOut};
      if (result.action === 'rewrite') result.text = textAt(0, r.units);
      x.kelvaro_wipe();
      return result;
    },
    fieldTake(field, text) {
      put(text);
      const r = fit(x.kelvaro_take(FIELDS[field], text.length));
      x.kelvaro_wipe();
      return r;
    },
    wipe() { x.kelvaro_wipe(); },
    // For the checks: the image password from the fields' bytes as given
    // (arrays of numbers), and one character's code (null when none).
    checks: {
      imagePasswordFromBytes(s) {
        [[KEY1, s.key1], [KEY2, s.key2], [LENGTH, s.length]].forEach(([id, b]) => {
          if (b.length > C.kSlotBytes) throw new RangeError(`a field holds at most ${C.kSlotBytes} bytes`);
          const at = x.kelvaro_field_bytes(id);
          view(at, 1)[0] = b.length;
          view(at + 1, b.length).set(b);
        });
        x.kelvaro_image_pwd(...flags(s));
        return result(ascii(s.key2));
      },
      code(c) {
        const r = x.kelvaro_code(c);
        return r ? r & 0xFFFF : null;
      },
    },
  };
}
