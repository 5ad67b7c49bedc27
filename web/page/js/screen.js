// At the design's width and wider the window keeps its design size, scaled
// up to fill a touch screen (a tablet). A narrower screen, or a phone on its
// side, has the page's own one-column layout (page.css), which ignores the scale.
function fitToScreen() {
  const width = document.documentElement.clientWidth, height = window.innerHeight;
  const touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  const scale = touch ? Math.max(1, Math.floor(Math.min(width / 442, height / 249) * 1000) / 1000) : 1;
  document.documentElement.style.setProperty('--scale', String(scale));
}
