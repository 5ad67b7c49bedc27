import { a } from './a.js';

export function b() {
  a();
}
