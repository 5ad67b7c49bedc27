// The window's keyboard decisions over the one layout table, for a front that
// draws the table's controls itself (the Win32 window): which controls Tab
// walks and in what order, which control an accelerator names, which button
// Enter clicks, where the focus goes when Ctrl+Tab enters a page. No toolkit:
// a front asks these and maps the answers onto its own windows.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "kelvaro/layout.h"

namespace kelvaro::front {

// Whether the page with this index of kControls is the one its tabbed control shows.
using PageShown = std::function<bool(int page)>;

// The index of the control named `name` in kControls, or -1.
int IndexOf(std::string_view name);

// Whether every page around `control` is shown (a control on a hidden page never answers).
bool OnShownPage(int control, const PageShown& shown);

// The tab stops, in order: the tab strips and the focusable controls of the
// shown pages, each parent's children by their tab order; pages and group
// frames are no stops, their controls are.
std::vector<int> TabStops(const PageShown& shown);

// The stop after (or before) `from`, cyclically; from a control that is no
// stop, the first (or last) one.
int NextStop(int from, bool forward, const PageShown& shown);

// The first stop inside `page`, or -1.
int FirstStopOf(int page, const PageShown& shown);

// The accelerator letter of a caption ("Generate(&G)" gives 'G'), upper
// case; 0 when it has none ("&&" is a plain "&").
char MnemonicOf(std::string_view caption);

// The button or check box whose caption, or the label with a buddy field
// whose caption, has `letter` (either case) as its accelerator, among the
// enabled controls on shown pages; -1 when none does.
int AcceleratorTarget(char letter, const PageShown& shown);

// The default button on the shown page, which Enter clicks; -1 when none.
int EnterTarget(const PageShown& shown);

// The control whose hint `control` shows: itself or its nearest enclosing
// control with a hint; -1 when none has one (`english` picks the texts).
int HintOwner(int control, bool english);

}  // namespace kelvaro::front
