// Showing a test window on the real X server and waiting until it is active.
#pragma once

#include <QTest>
#include <QWidget>

namespace kelvaro::testing {

// How long a window may take to be shown and activated. Only a failing test
// waits this long; a first window on a fresh machine may first build the
// font caches, and a loaded machine is slow to map and focus it.
inline constexpr int kWindowWaitMs = 120'000;

// Makes a shown window the active one and waits until it is.
inline bool Activate(QWidget& window) {
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, kWindowWaitMs);
}

// Shows the window, makes it the active one and waits until it has the focus.
inline bool ShowActive(QWidget& window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window, kWindowWaitMs) && Activate(window);
}

}  // namespace kelvaro::testing
