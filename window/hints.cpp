#include "hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>

#include "event_dispatch.h"
#include "focus_cue.h"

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
        if (!w->toolTip().isEmpty())
            return w;
        if (w == window)
            break;
    }
    return nullptr;
}

}  // namespace

void UseHintTimings() {
    // Over the platform's style with the tab strips' focus cue.
    QApplication::setStyle(new HintTimingStyle(WithFocusCues(QApplication::style()->name())));
}

HintSwitch::HintSwitch(QWidget* window, QWidget* alwaysShown, EventDispatch& events)
    : QObject(window), window_(window), alwaysShown_(alwaysShown) {
    events.addObserver(this, [this](QObject* watched, QEvent* event) { observe(watched, *event); });
    events.addRule(this, [this](QObject* watched, QEvent* event) { return handleToolTip(watched, event); });
}

// Any key, mouse button or wheel turn removes the hint, whatever then takes it.
void HintSwitch::observe(QObject* watched, const QEvent& event) {
    switch (event.type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            QToolTip::hideText();
            break;
        case QEvent::Leave:
            if (watched == visited_)
                visited_ = nullptr;
            break;
        default:
            break;
    }
}

bool HintSwitch::handleToolTip(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || !window_ || control->window() != window_)
        return false;
    return showHint(control, event);
}

// Handles the toolkit's request to show the hint of `control`, the control
// under the pointer. An ignored request is neither shown nor lets the next
// control's hint come at once.
bool HintSwitch::showHint(QWidget* control, QEvent* event) {
    const QPoint at = static_cast<QHelpEvent*>(event)->globalPos();
    // Qt hands a declined request on to each enclosing control in turn; they decline it too.
    const bool handedOn = declined_ && control->isAncestorOf(declined_) && at == declinedAt_;
    QWidget* owner = HintOwner(control, window_);
    if (!owner && !handedOn)
        return false;  // nothing to show; Qt's own handling shows nothing either
    if (handedOn || control == visited_ || (!on_ && owner != alwaysShown_)) {
        // Shown once this visit (up, timed out or removed), or switched off.
        if (!handedOn && control != visited_)
            QToolTip::hideText();
        declined_ = control;
        declinedAt_ = at;
        event->ignore();
        return true;
    }
    visited_ = control;
    // Shown for the control itself, not its owner, so that moving between a
    // control and the frame whose hint it borrows shows the hint afresh.
    QToolTip::showText(at, owner->toolTip(), control, QRect(), kHintShowMs);
    event->accept();
    return true;
}

}  // namespace kelvaro
