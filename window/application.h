// The application frame: the application object and its error box.
#pragma once

#include <QApplication>
#include <QIcon>
#include <exception>
#include <string>
#include <string_view>

#include "kelvaro/front_texts.h"

namespace kelvaro {

// The error box's text, as every window front writes it (the full-stop rule).
using front::ErrorBoxText;

// Shows a failure in a modal critical box captioned with the application's
// title, with one OK button. A box already showing is not stacked upon.
void ShowErrorBox(std::string_view message) noexcept;

// The program's icon, a gold key, at 16 and 32 pixels.
QIcon AppIcon();

// Runs an action of the window and shows any failure that escapes it in the
// error box. Failures are caught here, at the handler, so that they never
// unwind through the toolkit's own frames (which would leak what those hold).
template <typename Action>
void ReportFailures(Action&& action) noexcept {
    try {
        action();
    } catch (const std::exception& failure) {
        ShowErrorBox(failure.what());
    } catch (...) {
        ShowErrorBox("Unknown failure");
    }
}

// Titles the application "Kelvaro", picks the language of the hints (see
// language.h), sets the hint timings, makes its window
// report itself as a window to screen readers, and catches any failure that
// still escapes an event handler: it is shown in the error box and the event
// loop goes on.
class KelvaroApplication : public QApplication {
    Q_OBJECT
public:
    KelvaroApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kelvaro
