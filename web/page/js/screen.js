// The whole window scales to a narrow screen, and fills a touch screen.
function fitToScreen() {
  const width = document.documentElement.clientWidth, height = window.innerHeight;
  const touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  let scale = 1;
  if (touch) scale = Math.min(width / 442, height / 249);
  else if (width < 442) scale = width / 442;
  scale = Math.max(0.25, Math.floor(scale * 1000) / 1000);
  document.documentElement.style.setProperty('--scale', String(scale));
}
