#include "keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethod>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>

#include "event_dispatch.h"

namespace kelvaro {
namespace {

constexpr Qt::KeyboardModifiers kHeld = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
// Enter counts as plain while none of these is held.
constexpr Qt::KeyboardModifiers kEnterHeld = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

bool IsLetterOrDigit(int key) {
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
}

// Qt gives a key that types a character its Unicode code; keys that type
// nothing (Escape, arrows, dead keys, an unknown key) have codes from Key_Escape on.
bool IsPrintable(int key) { return key >= Qt::Key_Space && key < Qt::Key_Escape; }

bool AltHeld(const QKeyEvent& key) { return (key.modifiers() & kHeld & ~Qt::ShiftModifier) == Qt::AltModifier; }

// Alt with a letter or digit, in either case: an accelerator, or nothing at all.
bool IsAltLetter(const QKeyEvent& key) { return IsLetterOrDigit(key.key()) && AltHeld(key); }

// Alt with any key that types a character (with or without Shift: Alt+Shift+1
// arrives as "!"). AltGr is not Alt, so what it types still reaches a field.
bool IsAltPrintable(const QKeyEvent& key) { return IsPrintable(key.key()) && AltHeld(key); }

bool IsEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

// The caption whose underlined letter a control answers to, if it has one.
QString CaptionOf(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->buddy() ? label->text() : QString();
    return {};
}

bool InsidePage(const QWidget* widget, const QWidget* page) { return widget && page && page->isAncestorOf(widget); }

// Clicks a button (the focus stays where it was) or moves the focus to a
// label's field with its text selected.
void ActivateAccelerator(QWidget* target) {
    EndComposition();
    if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->click();
    } else if (auto* label = qobject_cast<QLabel*>(target)) {
        QWidget* field = label->buddy();
        field->setFocus(Qt::ShortcutFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
}

}  // namespace

void EndComposition() { QGuiApplication::inputMethod()->commit(); }

KeyboardRules::KeyboardRules(QWidget* window, EventDispatch& events, QTabWidget* modes, std::vector<ModePage> pages)
    : QObject(window), window_(window), modes_(modes), pages_(std::move(pages)) {
    // A rule: what watches keys has seen the key before these rules take it.
    events.addRule(this, [this](QObject* watched, QEvent* event) { return consume(watched, event); });
}

const ModePage* KeyboardRules::shownPage() const {
    for (const ModePage& page : pages_) {
        if (page.page == modes_->currentWidget())
            return &page;
    }
    return nullptr;
}

bool KeyboardRules::consume(QObject* watched, QEvent* event) const {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    // While a menu, the error box or any other popup or modal window is up,
    // the keys are its own: the window's rules wait until it is gone. A menu
    // closes on a lone Alt press, so the letter of an Alt chord begun in it
    // would reach the window (Alt+Q would quit): Alt leaves a menu open
    // (Escape or a click closes it) and the chord goes to the menu.
    if (QApplication::activePopupWidget())
        return type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt;
    if (QApplication::activeModalWidget())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !window_ || widget->window() != window_ || !modes_)
        return false;
    const auto& key = *static_cast<QKeyEvent*>(event);

    if (QWidget* target = acceleratorTarget(key)) {
        // Claiming the override keeps Qt's own mnemonic shortcuts out, so that
        // only the rules here decide, and the key arrives as a key press.
        event->accept();
        if (type == QEvent::KeyPress)
            ActivateAccelerator(target);
        return true;
    }
    if (type != QEvent::KeyPress)
        return false;
    // An Alt key that no shown control answers to does nothing; a field
    // would otherwise take its character.
    if (IsAltPrintable(key))
        return true;
    return handleEnter(key) || handleCtrlTab(key);
}

bool KeyboardRules::handleEnter(const QKeyEvent& key) const {
    if (!IsEnter(key))
        return false;
    if (key.modifiers() & kEnterHeld)
        return true;  // Enter with Shift, Ctrl or Alt held does nothing
    // A focused push button clicks itself (every button is an auto-default one).
    if (qobject_cast<QPushButton*>(QApplication::focusWidget()))
        return false;
    EndComposition();
    if (const ModePage* page = shownPage())
        page->generate->click();
    return true;
}

bool KeyboardRules::handleCtrlTab(const QKeyEvent& key) const {
    // Shift+Tab arrives as Backtab from a keyboard, but may come as Tab with Shift.
    const Qt::KeyboardModifiers held = key.modifiers() & kHeld;
    const bool tab = key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
    if (!tab || (held & ~Qt::ShiftModifier) != Qt::ControlModifier)
        return false;
    const bool forward = key.key() == Qt::Key_Tab && !(held & Qt::ShiftModifier);

    // The tabbed control that holds the focus: the one around the focus widget.
    QWidget* focus = QApplication::focusWidget();
    QTabWidget* pages = nullptr;
    for (QWidget* w = focus; w && w != window_; w = w->parentWidget()) {
        if ((pages = qobject_cast<QTabWidget*>(w)))
            break;
    }
    if (!pages || pages->count() < 2)
        return true;

    EndComposition();  // before the focus leaves the field
    QWidget* left = pages->currentWidget();
    const bool focusWasInside = InsidePage(focus, left);
    const int count = pages->count();
    pages->setCurrentIndex((pages->currentIndex() + (forward ? 1 : count - 1)) % count);
    if (pages == modes_ && focusWasInside) {
        if (const ModePage* page = shownPage()) {
            page->firstField->setFocus(Qt::TabFocusReason);
            page->firstField->selectAll();
        }
    }
    return true;
}

QWidget* KeyboardRules::acceleratorTarget(const QKeyEvent& key) const {
    const int code = key.key();
    if (!IsLetterOrDigit(code))
        return nullptr;

    const Qt::KeyboardModifiers held = key.modifiers() & kHeld & ~Qt::ShiftModifier;  // either case
    QWidget* focus = QApplication::focusWidget();
    const bool onButton = qobject_cast<QPushButton*>(focus) || qobject_cast<QCheckBox*>(focus);
    if (!(IsAltLetter(key) || (held == Qt::NoModifier && onButton)))
        return nullptr;

    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(code)));
    // Controls on a page that is not shown are hidden, and never answer.
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled())
            continue;
        const QString caption = CaptionOf(widget);
        if (!caption.isEmpty() && QKeySequence::mnemonic(caption) == wanted)
            return widget;
    }
    return nullptr;
}

}  // namespace kelvaro
