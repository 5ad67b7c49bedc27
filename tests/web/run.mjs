#!/usr/bin/env node
// Runs the page's browser tests: one browser instance per browser, a fresh
// tab per case, the page over file:// and over http:// from a local server.
//   node run.mjs --page build/web/kelvaro.html --golden tests/data/image_pwd_golden.tsv
//                [--browser chromium|firefox]... [--only case]... [--skip case]...
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import * as windowCases from './cases.mjs';
import * as pageCases from './page_cases.mjs';
import { BROWSERS, fileUrl, pageTexts, startServer } from './lib.mjs';

// Every function the two case modules export is a case, and every one runs
// (the helpers they share live in user.mjs and lib.mjs): a case added there
// cannot be left out by a list kept here.
function allCases() {
  const cases = {};
  for (const module of [windowCases, pageCases]) {
    for (const [name, value] of Object.entries(module)) {
      if (typeof value !== 'function') throw new Error(`${name}: a case module exports only cases (functions)`);
      if (cases[name]) throw new Error(`${name}: two cases of one name`);
      cases[name] = value;
    }
  }
  return cases;
}
const cases = allCases();
const ORDER = Object.keys(cases);

// A case says what it could not run, and why: { skip: reason } for the whole
// case, { skipped: [{ name, reason }] } for some of its rows. Each is
// reported by name; one without a reason fails.
function skipsOf(note) {
  if (!note || typeof note !== 'object') return [];
  if ('skip' in note) return [{ name: '', reason: note.skip }];
  return note.skipped || [];
}

function parseArguments(argv) {
  const options = { page: null, golden: null, browsers: [], only: [], skip: [] };
  for (let i = 0; i < argv.length; i++) {
    const [name, next] = [argv[i], argv[i + 1]];
    if (name === '--page') options.page = next;
    else if (name === '--golden') options.golden = next;
    else if (name === '--browser') options.browsers.push(next);
    else if (name === '--only') options.only.push(next);
    else if (name === '--skip') options.skip.push(next);
    else throw new Error(`unknown argument ${name}`);
    i++;
  }
  if (!options.page || !options.golden) throw new Error('usage: run.mjs --page kelvaro.html --golden image_pwd_golden.tsv [--browser chromium|firefox]... [--only case]... [--skip case]...');
  if (options.browsers.length === 0) options.browsers = Object.keys(BROWSERS);
  for (const b of options.browsers) if (!BROWSERS[b]) throw new Error(`unknown browser ${b}`);
  for (const c of [...options.only, ...options.skip]) if (!ORDER.includes(c)) throw new Error(`unknown case ${c}; cases: ${ORDER.join(' ')}`);
  return options;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const pageFile = resolve(options.page);
  for (const file of [pageFile, options.golden]) if (!existsSync(file)) throw new Error(`no such file: ${file}`);
  const texts = pageTexts(pageFile);
  const server = await startServer(pageFile);
  let passed = 0;
  let failed = 0;
  let skipped = 0;
  try {
    for (const name of options.browsers) {
      const started = Date.now();
      let browser;
      try {
        browser = await BROWSERS[name].launch();
      } catch (error) {
        console.log(`FAIL ${name}: the browser did not start: ${error.message}`);
        failed++;
        continue;
      }
      const ctx = { browser, name, pageFile, fileUrl: fileUrl(pageFile), url: server.url, golden: options.golden, texts };
      const chosen = (c) => (options.only.length === 0 || options.only.includes(c)) && !options.skip.includes(c);
      for (const test of ORDER.filter(chosen)) {
        const began = Date.now();
        try {
          const note = await cases[test](ctx);
          const time = `[${((Date.now() - began) / 1000).toFixed(1)} s]`;
          const skips = skipsOf(note);
          for (const skip of skips) {
            const what = `${name} ${test}${skip.name ? `/${skip.name}` : ''}`;
            if (typeof skip.reason === 'string' && skip.reason.trim() !== '') {
              console.log(`SKIP ${what}: ${skip.reason}`);
              skipped++;
            } else {
              console.log(`FAIL ${what}: skipped without a reason`);
              failed++;
            }
          }
          if (!(note && typeof note === 'object' && 'skip' in note)) {
            console.log(`PASS ${name} ${test}${note && typeof note !== 'object' ? ` (${note})` : ''} ${time}`);
            passed++;
          }
        } catch (error) {
          console.log(`FAIL ${name} ${test}: ${error.message}`);
          failed++;
        }
      }
      await browser.close();
      console.log(`${name}: ${((Date.now() - started) / 1000).toFixed(1)} s`);
    }
  } finally {
    await server.close();
  }
  console.log(`${passed} passed, ${failed} failed, ${skipped} skipped (each with its reason above)`);
  process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(error.message);
  process.exitCode = 2;
});
