#include "application.h"

#include <QIcon>
#include <QMessageBox>
#include <QPixmap>

#include "accessibility.h"
#include "hints.h"
#include "kelvaro-16.xpm"
#include "kelvaro-32.xpm"
#include "kelvaro/front_texts.h"
#include "language.h"

namespace kelvaro {

void ShowErrorBox(std::string_view message) noexcept {
    static bool showing = false;
    if (showing)
        return;  // a failure while the box is up (say, in painting) must not pile up boxes
    showing = true;
    try {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                        QString::fromUtf8(front::ErrorBoxText(message)), QMessageBox::Ok, QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    } catch (...) {
        // Not even the box could be made (memory is gone): nothing is left to show it with.
    }
    showing = false;
}

QIcon AppIcon() {
    // Read from the arrays compiled in, so that start-up loads no image plugin.
    QIcon icon;
    icon.addPixmap(QPixmap(kelvaro_16_xpm));
    icon.addPixmap(QPixmap(kelvaro_32_xpm));
    return icon;
}

KelvaroApplication::KelvaroApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Kelvaro"));
    setApplicationDisplayName(QStringLiteral("Kelvaro"));
    setApplicationVersion(QStringLiteral(KELVARO_VERSION));  // the project's, as the window shows it
    setDesktopFileName(QStringLiteral("io.github.kelvaro.kelvaro"));
    setWindowIcon(AppIcon());
    InstallTranslations(*this);  // before any window takes its texts
    UseHintTimings();
    ReportWindowsAsFrames();
}

bool KelvaroApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = true;
    ReportFailures([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace kelvaro
