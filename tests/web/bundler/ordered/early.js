export const EARLY = 1;

export function early(n) {
  return n;
}
