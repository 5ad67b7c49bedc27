const LIMIT = 2;

export function two() {
  return LIMIT;
}
