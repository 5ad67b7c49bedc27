#!/usr/bin/env node
// Prints the image password that the page makes from two keywords, typed as
// a user would (default settings), copied with its Copy button and read back
// from the clipboard.
//   node page_password.mjs kelvaro.html KEYWORD1 KEYWORD2
import { resolve } from 'node:path';
import { chord, typeAt } from './cases.mjs';
import { BROWSERS, DEADLINE_MS, fileUrl, openPage } from './lib.mjs';

const [pageFile, keyword1, keyword2] = process.argv.slice(2);
if (keyword2 === undefined) {
  console.error('usage: page_password.mjs kelvaro.html KEYWORD1 KEYWORD2');
  process.exit(2);
}
const browser = await BROWSERS.chromium.launch();
try {
  const page = await openPage(browser, fileUrl(resolve(pageFile)));
  await typeAt(page, 'Alt+1', keyword1);
  await typeAt(page, 'Alt+2', keyword2);
  await page.waitForFunction((k1, k2) => edtKey1.value === k1 && edtKey2.value === k2, { timeout: DEADLINE_MS, polling: 20 },
    keyword1, keyword2);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => edtImgPwd.value !== '', { timeout: DEADLINE_MS, polling: 20 });
  await chord(page, 'Alt+C');
  const password = await page.$eval('#edtImgPwd', (el) => el.value);
  await page.waitForFunction(async (p) => (await navigator.clipboard.readText()) === p, { timeout: DEADLINE_MS, polling: 20 },
    password);
  process.stdout.write(`${await page.evaluate(() => navigator.clipboard.readText())}\n`);
} finally {
  await browser.close();
}
