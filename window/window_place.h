// Where the window opens: its design place, left 192 and top 107 of the
// screen's free area, wherever the whole window fits there; on a screen too
// small for that, centred in the free area, its title bar kept on the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kelvaro {

inline constexpr QPoint kDesignPlace{192, 107};

// `available`: the screen's free area (without panels); `frame`: the window's
// size with its frame. The result is the frame's top-left corner.
QPoint WindowPlace(const QRect& available, const QSize& frame);

}  // namespace kelvaro
