// The window's keyboard rules beyond Qt's own focus handling: Enter for the
// shown mode's Generate, Ctrl+Tab between modes, and accelerators.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <vector>

namespace kelvaro {

class EventDispatch;

// Ends a composition the input method still holds (text typed but not yet
// committed, shown in the field but not part of its text), so that an action
// that reads a field reads what the field shows.
void EndComposition();

// One page of the left tabbed control: the button Enter clicks while it is
// shown, and the field that takes the focus when the page is entered by Ctrl+Tab.
struct ModePage {
    QWidget* page;
    QPushButton* generate;
    QLineEdit* firstField;
};

class KeyboardRules : public QObject {
    Q_OBJECT
public:
    KeyboardRules(QWidget* window, EventDispatch& events, QTabWidget* modes, std::vector<ModePage> pages);

private:
    bool consume(QObject* watched, QEvent* event) const;
    bool handleEnter(const QKeyEvent& key) const;
    bool handleCtrlTab(const QKeyEvent& key) const;
    QWidget* acceleratorTarget(const QKeyEvent& key) const;
    const ModePage* shownPage() const;

    QPointer<QWidget> window_;
    QPointer<QTabWidget> modes_;
    std::vector<ModePage> pages_;
};

}  // namespace kelvaro
