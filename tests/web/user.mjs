// What a user does on the page, for the cases of cases.mjs and
// page_cases.mjs (which export cases only: run.mjs runs every export).

// Presses a chord such as "Alt+Shift+G": the modifiers are held, the last key pressed.
export async function chord(page, keys) {
  const parts = keys.split('+');
  const key = parts.pop() || '+';
  for (const held of parts) await page.keyboard.down(held);
  await page.keyboard.press(key);
  for (const held of parts.reverse()) await page.keyboard.up(held);
}

// Types into the field that an accelerator (Alt+1, Alt+2) reaches; the
// accelerator selects the field's text, so that typing replaces it.
export async function typeAt(page, accelerator, text) {
  await chord(page, accelerator);
  if (text === '') await page.keyboard.press('Backspace');
  else await page.keyboard.type(text);
}

export const clipboardText = (page) => page.evaluate(() => navigator.clipboard.readText());
export const putOnClipboard = (page, text) => page.evaluate((t) => navigator.clipboard.writeText(t), text);
