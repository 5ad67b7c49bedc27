// What assistive technology (screen readers) is told about the window.
#pragma once

namespace kelvaro {

// Makes every plain top-level window (a QWidget with Qt::Window, such as the
// main window) report the role of a window, which the accessibility bus shows
// as a frame; Qt's default for a plain QWidget is a nameless filler role.
// Call after the application object exists.
void ReportWindowsAsFrames();

}  // namespace kelvaro
