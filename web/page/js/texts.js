// The page's texts in the user's language: Japanese (the window's design)
// under a Japanese browser language, English otherwise. PAGE_TEXTS is
// written by the build from the window's design file and catalogue.
import { PAGE_TEXTS } from './generated.js';

export function pageTexts() {
  const language = String((navigator.languages && navigator.languages[0]) || navigator.language || '').toLowerCase();
  const japanese = language === 'ja' || language.startsWith('ja-');
  const pick = (pair) => (pair ? pair[japanese ? 0 : 1] : '');
  return {
    lang: japanese ? 'ja' : 'en',
    hasHint: (id) => Boolean(PAGE_TEXTS.hints[id]),
    hint: (id) => pick(PAGE_TEXTS.hints[id]),
    // Why a field refused what came in; the limit is the field's own.
    // A field's text on a fresh page, from the field table.
    defaultText: (id) => PAGE_TEXTS.defaults[id] ?? '',
    refusal: (why, fieldId) => pick(PAGE_TEXTS.refusals[why]).replace('%1', String(PAGE_TEXTS.maxBytes[fieldId])),
    // What an edit left out, a line for each reason as the window words it:
    // characters without a code (named, when more than one character came),
    // the limit, a line break, a NUL.
    leftOut(what, fieldId) {
      return ['noCode', 'tooLong', 'lineBreak', 'nul'].filter((why) => what.reasons.includes(why)).map((why) =>
        why === 'noCode' && what.some && what.noCode.length
          ? pick(PAGE_TEXTS.refusals.noCodeNamed).replace('%1', what.noCode.join(' '))
          : this.refusal(why, fieldId)).join('\n');
    },
  };
}
