// At the design's width and wider the window keeps its design size, scaled
// up to fill a touch screen (a large tablet). A narrower screen, or a touch
// screen where the scaled window's targets would be under 44 px, has the
// page's own one-column layout (page.css), which ignores the scale.
// Only a touch screen is measured: a mouse screen keeps the scale of 1 that
// the style starts with, without laying the page out early to read its width.
import { PAGE_LAYOUT } from './generated.js';

export function fitToScreen() {
  const root = document.documentElement;
  const touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  const scale = touch ? Math.max(1, Math.floor(Math.min(root.clientWidth / PAGE_LAYOUT.clientWidth, window.innerHeight / PAGE_LAYOUT.clientHeight) * 1000) / 1000) : 1;
  if (scale === 1 && !root.classList.contains('scaled')) return;
  root.style.setProperty('--scale', String(scale));
  root.classList.toggle('scaled', scale !== 1);
}
