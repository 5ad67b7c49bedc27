// The page's engine: the project's C++ engine and field rules compiled to
// WebAssembly (web/exports.cpp), inlined as KELVARO_WASM_BASE64. Every text
// goes to the module as UTF-16 units and is turned into code page 932 bytes
// there, as the window and kelvaro-cli do; no rule is repeated here. Field
// numbers, offsets and flags come from the module's own header, as
// KELVARO_CONTRACT (web/contract.h, turned into JavaScript by assemble.py).
async function loadKelvaroEngine() {
  const C = KELVARO_CONTRACT;
  const FIELDS = {edtKey1: C.kKeyword1, edtKey2: C.kKeyword2, edtLen: C.kLength, edtImgPwd: C.kImagePwd,
                  edtRandomPwd: C.kRandomPwd};
  const STOPS = [];
  [['none', C.kStopNone], ['lineBreak', C.kStopLineBreak], ['nul', C.kStopNul], ['noCode', C.kStopNoCode],
   ['tooLong', C.kStopTooLong]].forEach(([name, n]) => { STOPS[n] = name; });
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
    const units = new Uint16Array(x.memory.buffer, at, text.length);
    for (let i = 0; i < text.length; i++) units[i] = text.charCodeAt(i);
  }
  function setField(id, text) {
    put(text);
    return x.kelvaro_set_field(id, text.length) === 0;
  }
  function fit(packed) { return {units: packed >>> C.kFitShift, stop: STOPS[packed & ((1 << C.kFitShift) - 1)]}; }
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
      const ok = setField(C.kKeyword1, s.key1) && setField(C.kKeyword2, s.key2) && setField(C.kLength, s.length);
      if (!ok) { x.kelvaro_wipe(); return null; }
      x.kelvaro_image_pwd(...flags(s));
      return result(s.key2);
    },
    randomPassword(s) {
      if (!setField(C.kLength, s.length)) { x.kelvaro_wipe(); return null; }
      x.kelvaro_random_pwd(...flags(s));
      return result();
    },
    fieldInsert(field, head, inserted, tail) {
      put(head + inserted + tail);
      const r = fit(x.kelvaro_insert(FIELDS[field], head.length, inserted.length, tail.length));
      x.kelvaro_wipe();
      return r;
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
        [[C.kKeyword1, s.key1], [C.kKeyword2, s.key2], [C.kLength, s.length]].forEach(([id, b]) => {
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
