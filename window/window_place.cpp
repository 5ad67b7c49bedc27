#include "window_place.h"

#include <algorithm>

namespace kelvaro {

QPoint WindowPlace(const QRect& available, const QSize& frame) {
    const QPoint design = available.topLeft() + kDesignPlace;
    if (QRect(design, frame).intersected(available) == QRect(design, frame))
        return design;
    // Centred; a window larger than the area keeps its top-left corner (and
    // so its title bar) in it.
    const int left = available.left() + std::max(0, (available.width() - frame.width()) / 2);
    const int top = available.top() + std::max(0, (available.height() - frame.height()) / 2);
    return {left, top};
}

}  // namespace kelvaro
