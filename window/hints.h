// Hints (tool tips) and the window's switch that turns them on and off.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "kelvaro/sign_timings.h"

namespace kelvaro {

class EventDispatch;

// Makes the whole application use the hint timings of kelvaro/sign_timings.h.
// While a hint is up, moving to another control shows that control's hint at once.
void UseHintTimings();

// Decides which hint, if any, a control of `window` shows. A control without
// a hint text shows its nearest enclosing control's. While the switch is off
// only `alwaysShown` shows its hint. A hint shows once per visit of the
// pointer to a control: after its time, or after any key, mouse button or
// wheel turn removed it, it comes back only when the pointer has left.
class HintSwitch : public QObject {
    Q_OBJECT
public:
    HintSwitch(QWidget* window, QWidget* alwaysShown, EventDispatch& events);

    bool isOn() const { return on_; }
    void setOn(bool on) { on_ = on; }

private:
    void observe(QObject* watched, const QEvent& event);
    bool handleToolTip(QObject* watched, QEvent* event);
    bool showHint(QWidget* control, QEvent* event);

    QPointer<QWidget> window_;
    QPointer<QWidget> alwaysShown_;
    QPointer<QWidget> visited_;   // the control whose hint showed during the pointer's present visit
    QPointer<QWidget> declined_;  // the last control whose request was declined, and where
    QPoint declinedAt_;
    bool on_ = false;
};

}  // namespace kelvaro
