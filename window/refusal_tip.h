// The sign that a field refused what was typed or pasted, or kept only part
// of it: a tool tip under the field, in the user's language, shown whatever
// the window's hint switch says. It is no modal box and takes no place in the
// layout; the next key, a mouse button, the window losing the focus or a few
// seconds remove it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstddef>

#include "field_text.h"
#include "kelvaro/field_rules.h"
#include "kelvaro/sign_timings.h"  // kRefusalTipMs: how long the sign stays without a key

class QLabel;
class QLineEdit;
class QWidget;

namespace kelvaro {

class EventDispatch;

class RefusalTips : public QObject {
    Q_OBJECT
public:
    // Watches every field of `window` that LimitFieldBytes limited.
    RefusalTips(QWidget* window, EventDispatch& events);

    // What the sign says for a refusal by a field of `maxBytes` bytes.
    static QString Text(Refusal why, std::size_t maxBytes);
    // What it says of what an edit left out: a line for each reason, in
    // this order: characters without a code (named, when more than one
    // character came), the limit, a line break, a NUL.
    static QString Text(const LeftOut& what, std::size_t maxBytes);

private:
    static QString Translated(Refusal why);
    void observe(const QEvent& event);
    void showFor(QLineEdit* field, const QString& text);
    void hide();

    QPointer<QWidget> window_;
    QLabel* tip_;  // owned by the window, shown as a tool tip window of its own
    QTimer expiry_;
};

}  // namespace kelvaro
