import { early } from './early.js';

export async function late(n) {
  return early(n);
}
