import { b } from './b.js';

export function a() {
  b();
}
