// The golden file's reader for JavaScript tests. The format is written once,
// at the top of tests/data/image_pwd_golden.tsv; a malformed row throws,
// naming its line.
import { readFileSync } from 'node:fs';

class MalformedRow extends Error {}

const flag = (f) => {
  if (f !== '0' && f !== '1') throw new MalformedRow(`0 or 1 expected: ${JSON.stringify(f)}`);
  return f === '1';
};

// A JSON string.
function text(f) {
  let value;
  try {
    if (!/^".*"$/s.test(f)) throw new Error('not between double quotes');
    value = JSON.parse(f);
    encodeURIComponent(value); // a lone surrogate is no text
  } catch (error) {
    throw new MalformedRow(`not a JSON string: ${f} (${error.message})`);
  }
  return value;
}

const hex = (f) => {
  if (f === '-') return '';
  if (!/^(?:[0-9A-F]{2})+$/.test(f)) throw new MalformedRow(`bytes in upper-case hexadecimal expected: ${f}`);
  return f;
};

const password = (f) => {
  if (!/^[A-Za-z0-9]+$/.test(f)) throw new MalformedRow(`letters and digits expected: ${JSON.stringify(f)}`);
  return f;
};

// Every row of a golden text: { line, description, upper, lower, digits,
// length, key1Hex ('' for none), key1 (its bytes), key2, password, key2Shown,
// lengthShown, digitsAfter }.
export function parseGolden(source) {
  const lines = source.split('\n');
  if (lines.at(-1) === '') lines.pop();
  const rows = [];
  lines.forEach((line, i) => {
    if (line.startsWith('#')) return;
    const f = line.split('\t');
    try {
      if (f.length !== 11) throw new MalformedRow(`${f.length} fields, 11 expected`);
      if (!f[0]) throw new MalformedRow('no description');
      const key1Hex = hex(f[5]);
      rows.push({
        line: i + 1, description: f[0], upper: flag(f[1]), lower: flag(f[2]), digits: flag(f[3]), length: text(f[4]),
        key1Hex, key1: (key1Hex.match(/../g) ?? []).map((b) => parseInt(b, 16)), key2: text(f[6]),
        password: password(f[7]), key2Shown: text(f[8]), lengthShown: text(f[9]), digitsAfter: flag(f[10]),
      });
    } catch (error) {
      if (error instanceof MalformedRow) throw new MalformedRow(`line ${i + 1}: ${error.message}`);
      throw error;
    }
  });
  return rows;
}

export function readGolden(file) {
  try {
    return parseGolden(readFileSync(file, 'utf8'));
  } catch (error) {
    if (error instanceof MalformedRow) throw new MalformedRow(`${file}, ${error.message}`);
    throw error;
  }
}
