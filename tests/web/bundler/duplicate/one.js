const LIMIT = 1;

export function one(n) {
  return n + LIMIT;
}
