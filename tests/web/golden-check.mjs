#!/usr/bin/env node
// The golden reader reads the golden file, refuses every row of the malformed
// file and reads a good row as written.
//   node golden-check.mjs image_pwd_golden.tsv golden_malformed.tsv
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { parseGolden, readGolden } from './golden.mjs';

const [goldenFile, malformedFile] = process.argv.slice(2);
const rows = readGolden(goldenFile);
assert.ok(rows.length >= 80, `only ${rows.length} golden rows`);
const bad = readFileSync(malformedFile, 'utf8').split('\n').filter((line) => line && !line.startsWith('#'));
assert.ok(bad.length >= 15);
const accepted = bad.filter((line) => {
  try {
    parseGolden(`${line}\n`);
    return true;
  } catch {
    return false;
  }
});
assert.deepEqual(accepted, []);
assert.deepEqual(parseGolden('# a comment\nkeyword2 \'\\t8\'\t1\t0\t1\t"8"\t82A0\t"\\t8\\u3042\\\\\\""\tAkG6\t"0"\t"8"\t1\n'), [{
  line: 2, description: "keyword2 '\\t8'", upper: true, lower: false, digits: true, length: '8', key1Hex: '82A0',
  key1: [0x82, 0xa0], key2: '\t8\u3042\\"', password: 'AkG6', key2Shown: '0', lengthShown: '8', digitsAfter: true,
}]);
console.log(`${rows.length} golden rows read, ${bad.length} malformed rows refused`);
