// The page's texts in the user's language: Japanese (the window's design)
// under a Japanese browser language, English otherwise. PAGE_TEXTS is
// written by the build from the window's design file and catalogue.
function pageTexts() {
  const language = String((navigator.languages && navigator.languages[0]) || navigator.language || '').toLowerCase();
  const japanese = language === 'ja' || language.startsWith('ja-');
  const pick = (pair) => (pair ? pair[japanese ? 0 : 1] : '');
  return {
    lang: japanese ? 'ja' : 'en',
    hasHint: (id) => Boolean(PAGE_TEXTS.hints[id]),
    hint: (id) => pick(PAGE_TEXTS.hints[id]),
    // Why a field refused what came in; the limit is the field's own.
    refusal: (why, fieldId) => pick(PAGE_TEXTS.refusals[why]).replace('%1', String(PAGE_TEXTS.maxBytes[fieldId])),
  };
}
