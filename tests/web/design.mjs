// The design's table of controls, tests/data/window_controls.tsv: the one
// statement of the window's places, captions and tab order that every front
// is checked against, here the page (the window's tests read the same file).
import { readFileSync } from 'node:fs';

function readTable() {
  const lines = readFileSync(new URL('../data/window_controls.tsv', import.meta.url), 'utf8').split('\n')
    .filter((line) => line !== '' && !line.startsWith('#'));
  const header = lines.shift().split('\t');
  return lines.map((line) => {
    const fields = line.split('\t');
    if (fields.length !== header.length) throw new Error(`window_controls.tsv: ${line}: ${fields.length} fields`);
    const row = Object.fromEntries(header.map((name, i) => [name, fields[i]]));
    const number = (name) => (row[name] === '' ? null : Number(row[name]));
    return { name: row.name, className: row.class, parent: row.parent, left: number('left'), top: number('top'),
      width: number('width'), height: number('height'), text: row.text, hint: row.hint, tab: number('tab') };
  });
}

// Every control, the window's own row first.
export const DESIGN_CONTROLS = readTable();
export const DESIGN_CLIENT = { width: DESIGN_CONTROLS[0].width, height: DESIGN_CONTROLS[0].height };

// The stops the Tab key walks with the given page of the left tabbed control
// shown (0 or 1): within each parent by the table's tab order; a tabbed
// control is a stop followed by its shown page's stops; a group frame is no
// stop, its controls are.
export function designTabCycle(leftPage) {
  const cycle = [];
  const visit = (parent) => {
    const children = DESIGN_CONTROLS.filter((row) => row.parent === parent && row.tab !== null).sort((a, b) => a.tab - b.tab);
    for (const child of children) {
      if (child.className === 'QGroupBox') {
        visit(child.name);
        continue;
      }
      cycle.push(child.name);
      if (child.className === 'QTabWidget') {
        DESIGN_CONTROLS.filter((row) => row.parent === child.name)
          .forEach((sheet, page) => { if (child.name !== 'PageControl1' || page === leftPage) visit(sheet.name); });
      }
    }
  };
  visit(DESIGN_CONTROLS[0].name);
  return cycle;
}
