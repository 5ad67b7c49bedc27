export function shown(text) {
  return text;
}

// Not exported: the module's own.
function kept() {
  return '';
}
shown(kept());
