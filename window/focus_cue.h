// The cue on a tab strip that has the keyboard focus.
#pragma once

#include <QString>

class QStyle;

namespace kelvaro {

// The style named `baseName` with a focus cue on tab strips: while a strip has
// the focus, its current tab's caption is framed by a dotted rectangle in the
// text colour, from the start and after a click as after Tab. The style's own
// cue (Fusion's shows only after a key moved the focus, and faintly) is left
// out. Sizes and places are the base style's.
QStyle* WithFocusCues(const QString& baseName);

}  // namespace kelvaro
