// The tabbed controls: which page each shows, switched by a click on a tab,
// by the arrows on a focused strip, and by Ctrl+Tab.
export function modeSwitch(ui, focusStop) {
  const { strips, form } = ui;

  function show(index, strip) {
    strip.pages.forEach((page, i) => {
      page.tab.setAttribute('aria-selected', String(i === index));
      page.sheet.hidden = i !== index;
    });
    const tab = strip.pages[index].tab;
    strip.strip.setAttribute('aria-activedescendant', tab.id);
    strip.strip.setAttribute('aria-labelledby', tab.id);
  }

  // The tabbed control that holds the focus shows its next or previous page;
  // a focus inside the page that is left goes to the new page's first field.
  function switchPage(forward) {
    const focus = document.activeElement;
    const strip = strips.find((s) => s.box.contains(focus));
    if (!strip || strip.pages.length < 2) return;
    const count = strip.pages.length;
    const current = strip.pages.findIndex((p) => !p.sheet.hidden);
    const wasInside = strip.pages[current].sheet.contains(focus);
    show((current + (forward ? 1 : count - 1)) % count, strip);
    if (wasInside && strip.pages[0].firstField) focusStop(ui.shownMode().firstField);
  }

  // The arrows on a focused tab strip walk its pages, as a tab control's do.
  // True when the key was one of them.
  function arrowKey(event) {
    const strip = strips.find((s) => s.strip === document.activeElement);
    if (!strip || event.altKey || event.ctrlKey || event.metaKey || strip.pages.length < 2) return false;
    const current = strip.pages.findIndex((p) => !p.sheet.hidden);
    const last = strip.pages.length - 1;
    const next = { ArrowLeft: current - 1, ArrowUp: current - 1, ArrowRight: current + 1, ArrowDown: current + 1, Home: 0, End: last }[event.key];
    if (next === undefined) return false;
    show(Math.max(0, Math.min(last, next)), strip);
    return true;
  }

  // A click on a tab shows its page and gives the strip the focus; a click
  // on the window's face leaves the focus where it was.
  form.addEventListener('mousedown', (event) => {
    const tab = event.target.closest('.tab');
    if (tab) {
      const strip = strips.find((s) => s.strip.contains(tab));
      event.preventDefault();
      show(strip.pages.findIndex((p) => p.tab === tab), strip);
      strip.strip.focus();
      return;
    }
    if (!event.target.closest('input, button, label')) event.preventDefault();
  });

  // Both tabbed controls on their first page.
  function reset() {
    for (const strip of strips) show(0, strip);
  }

  return { switchPage, arrowKey, reset };
}
