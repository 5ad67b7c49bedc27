#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace kelvaro {
namespace {

// Qt asks the installed factories for each class of an object, most derived
// first, the latest installed factory first. A class of its own (a label, a
// button, a dialog) has been answered by Qt's factory before the plain
// QWidget is asked for.
QAccessibleInterface* WindowAsFrame(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow() || widget->windowType() != Qt::Window)
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

void ReportWindowsAsFrames() { QAccessible::installFactory(WindowAsFrame); }

}  // namespace kelvaro
