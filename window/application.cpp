#include "application.h"

#include <QIcon>
#include <QMessageBox>

#include "hints.h"

// The icon is compiled into this library, which a static link does not register by itself.
static void RegisterResources() { Q_INIT_RESOURCE(resources); }

namespace kelvaro {

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
    return text;
}

void ShowErrorBox(std::string_view message) {
    static bool showing = false;
    if (showing) return;  // a failure while the box is up (say, in painting) must not pile up boxes
    showing = true;
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    QString::fromUtf8(ErrorBoxText(message)), QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    showing = false;
}

KelvaroApplication::KelvaroApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Kelvaro"));
    setApplicationDisplayName(QStringLiteral("Kelvaro"));
    setApplicationVersion(QStringLiteral("1.00"));
    RegisterResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/kelvaro-16.xpm"));
    icon.addFile(QStringLiteral(":/icons/kelvaro-32.xpm"));
    setWindowIcon(icon);
    UseHintTimings();
}

bool KelvaroApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = true;
    ReportFailures([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace kelvaro
