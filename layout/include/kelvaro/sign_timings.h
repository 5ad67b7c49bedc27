// How long the window's passing signs wait and stay, in milliseconds, for
// every front: the Qt window's hints and refusal tip read them here, the web
// page's script gets them at its build (web/page_layout.py reads every line
// of the form `inline constexpr int kName = number;`).
#pragma once

namespace kelvaro {

inline constexpr int kHintWakeUpMs = 500;   // the pointer rests this long before a hint shows
inline constexpr int kHintShowMs = 2500;    // a hint disappears this long after it appeared
inline constexpr int kHintNextMs = 20;      // while a hint is up, the next control's comes after this (Qt's own)
inline constexpr int kRefusalTipMs = 5000;  // how long the refusal tip stays without a key

}  // namespace kelvaro
