#include "field_click.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace kelvaro {

FieldClick::FieldClick(QWidget* field) : QObject(field), field_(field) { field->installEventFilter(this); }

bool FieldClick::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || forwarding_)
        return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:  // the second press of a double click
            pressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            break;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (pressed_ && mouse->button() == Qt::LeftButton) {
                pressed_ = false;
                if (field_->rect().contains(mouse->position().toPoint())) {
                    // The field finishes its own release handling first.
                    forwarding_ = true;
                    QCoreApplication::sendEvent(field_, event);
                    forwarding_ = false;
                    emit clicked();
                    return true;
                }
            }
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace kelvaro
