// A left-button click on an edit field: press and release inside it.
#pragma once

#include <QObject>
#include <QWidget>

namespace kelvaro {

// Emits clicked() after the field has handled the release (and placed its
// caret), so that a handler's selection is the one that stays.
class FieldClick : public QObject {
    Q_OBJECT
public:
    explicit FieldClick(QWidget* field);

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* field_;
    bool pressed_ = false;
    bool forwarding_ = false;  // the release is being handed to the field itself
};

}  // namespace kelvaro
