#include "hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>

namespace kelvaro {
namespace {

class HintTimingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        switch (hint) {
        case SH_ToolTip_WakeUpDelay:
            return kHintWakeUpMs;
        case SH_ToolTip_FallAsleepDelay:
            // Qt shows the next hint at once while this runs, which it starts
            // when a hint appears: so for as long as that hint is up.
            return kHintShowMs;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};

// The control whose hint `widget` shows: itself or its nearest enclosing
// control with a hint text, within `window`.
QWidget* HintOwner(QWidget* widget, const QWidget* window) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->toolTip().isEmpty()) return w;
        if (w == window) break;
    }
    return nullptr;
}

}  // namespace

void UseHintTimings() {
    QApplication::setStyle(new HintTimingStyle(QApplication::style()->name()));
}

HintSwitch::HintSwitch(QWidget* window, QWidget* alwaysShown)
    : QObject(window), window_(window), alwaysShown_(alwaysShown) {
    qApp->installEventFilter(this);
}

bool HintSwitch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        QToolTip::hideText();
        return false;
    case QEvent::ToolTip:
        break;
    default:
        return false;
    }

    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !window_ || widget->window() != window_) return false;
    QWidget* owner = HintOwner(widget, window_);
    if (!owner) return false;  // nothing to show; Qt's own handling shows nothing either
    if (!on_ && owner != alwaysShown_) {
        QToolTip::hideText();
        event->ignore();  // not shown, so Qt does not treat the next control's hint as immediate
        return true;
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), owner->toolTip(), owner, QRect(), kHintShowMs);
    event->accept();
    return true;
}

}  // namespace kelvaro
