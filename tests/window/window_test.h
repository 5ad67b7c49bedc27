// Shared pieces of the window tests: the application they run in and a few
// ways to find and wait for things on the real X server.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <memory>

#include "Main.h"
#include "activation.h"
#include "application.h"

// Runs a QtTest object inside Kelvaro's own application object, so that the
// tests see the program's hint timings and failure handling.
#define KELVARO_TEST_MAIN(TestObject)                \
    int main(int argc, char** argv) {                \
        kelvaro::KelvaroApplication app(argc, argv); \
        TestObject test;                             \
        return QTest::qExec(&test, argc, argv);      \
    }

namespace kelvaro::testing {

template <typename T>
T* Child(const QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no control named %s", name);
    return child;
}

// What a control shows as its text: a button's or label's caption, a
// field's text, a frame's title.
inline QString TextOf(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    return {};
}

// Types `text` one character at a time, as a keyboard with an input method
// would (QTest::keyClicks takes Latin-1 only).
inline void TypeText(QWidget* widget, const QString& text) {
    for (const uint code : text.toUcs4()) {
        const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

// A new main window on `engine`, shown and active; null if it never became active.
inline std::unique_ptr<TForm1> OpenForm(PwdEngine& engine) {
    auto form = std::make_unique<TForm1>(engine);
    return ShowActive(*form) ? std::move(form) : nullptr;
}

// The name of the control that has the focus, "" when none has.
inline QString FocusName() {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return {};
    // A tab strip is named after its tabbed control.
    if (focus->objectName() == QLatin1String("qt_tabwidget_tabbar"))
        return focus->parentWidget()->objectName();
    return focus->objectName();
}

}  // namespace kelvaro::testing
