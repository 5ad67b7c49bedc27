// What the main window does: both Generate actions with their write-backs,
// Copy, selection in the result fields, hints, and every keyboard rule.
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>

#include "Main.h"
#include "field_text.h"
#include "json_rows.h"
#include "kelvaro/image_pwd.h"
#include "window_sources.h"
#include "window_test.h"

using namespace kelvaro;
using kelvaro::testing::DesignTabCycle;
using kelvaro::testing::FocusName;
using kelvaro::testing::LayoutHint;

// Whether a selection is drawn in the field: a block of its pixels has the
// selection colour (a focus frame has at most a thin line near it).
static bool SelectionDrawn(QLineEdit* field) {
    const QImage image = field->grab().toImage();
    const QRgb highlight = field->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (highlight & 0xffffff);
    }
    return count > 40;
}

// Runs an X client to its end while this program's event loop goes on, since
// the client may be asking this program for a selection. Returns its output.
static QByteArray RunXClient(const QString& program, const QStringList& arguments) {
    QProcess client;
    client.start(program, arguments);
    if (!client.waitForStarted())
        return "(" + program.toUtf8() + " did not start)";
    QElapsedTimer clock;
    clock.start();
    while (client.state() != QProcess::NotRunning && clock.elapsed() < 20000)
        QTest::qWait(10);
    return client.readAllStandardOutput();
}

// What another program reads from a selection ("clipboard" or "primary"): its
// text, the list of its formats, one format.
static QByteArray SelectionText(const char* selection) { return RunXClient("xclip", {"-o", "-selection", selection}); }
static QByteArray SelectionFormat(const char* selection, const char* format) {
    return RunXClient("xclip", {"-o", "-selection", selection, "-t", format});
}

// A key chord in Qt's words ("Ctrl+Tab", "Alt+G", "C") as xdotool names it.
static QString XdotoolKeys(const QString& keys) {
    QStringList parts = keys.split('+');
    for (QString& part : parts) {
        if (part == "Ctrl")
            part = "ctrl";
        else if (part == "Alt")
            part = "alt";
        else if (part == "Shift")
            part = "shift";
        else if (part == "Meta")
            part = "super";
        else if (part.size() == 1)
            part = part.toLower();
    }
    return parts.join('+');
}

// The keyboard table, which the page's test reads too.
static QJsonArray KeyboardCases() { return kelvaro::testing::JsonRows("keyboard_cases.json"); }

// The table's keys in QKeySequence's words: Shift with a digit is the character
// a US keyboard then types, as Qt reports it ("Alt+Shift+1" arrives as Alt+Shift+!).
static QString QtKeys(const QString& keys) {
    static const QHash<QString, QString> names = {
        {"Enter", "Return"}, {"KeypadEnter", "Enter"}, {"Escape", "Esc"}, {"Period", "."}};
    QStringList parts = keys.split('+');
    const bool shift = parts.contains("Shift");
    QString& key = parts.last();
    if (shift && key.size() == 1 && key[0].isDigit())
        key = QString(QLatin1String(")!@#$%^&*(")[key[0].digitValue()]);
    else
        key = names.value(key, key);
    return parts.join('+');
}

class ActionsTest : public QObject {
    Q_OBJECT
    PwdEngine engine;
    std::unique_ptr<TForm1> form;

    template <typename T = QWidget>
    T* c(const char* name) const {
        return kelvaro::testing::Child<T>(*form, name);
    }
    QLineEdit* edit(const char* name) const { return c<QLineEdit>(name); }
    QTabWidget* modes() const { return c<QTabWidget>("PageControl1"); }
    // Ticks the class boxes named by their letters: U upper, L lower, D digits.
    void setClasses(const QString& classes) const {
        c<QCheckBox>("chkUpperCase")->setChecked(classes.contains('U'));
        c<QCheckBox>("chkLowerCase")->setChecked(classes.contains('L'));
        c<QCheckBox>("chkNumber")->setChecked(classes.contains('D'));
    }

    // Presses keys as the keyboard would: at the control that has the focus.
    void press(const QString& keys) {
        const QKeySequence sequence(keys);
        QVERIFY2(sequence.count() == 1, qPrintable(keys));
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(target, sequence[0].key(), sequence[0].keyboardModifiers());
    }
    void focusOn(const char* name) {
        QWidget* w = QString(name).startsWith("PageControl") ? c<QTabWidget>(name)->tabBar() : c(name);
        w->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(FocusName(), QString(name));
    }

private slots:
    void init() {
        QGuiApplication::clipboard()->clear();
        form = kelvaro::testing::OpenForm(engine);
        QVERIFY(form);
    }
    void cleanup() { form.reset(); }

    void imagePassword_data();
    void imagePassword();
    void randomPassword_data();
    void randomPassword();
    void imagePasswordSurvivesRandomOnes();
    void unchangedFieldsAreNotRewritten();
    void busyCursorOnEveryPath();
    void copy();
    void copyOfEmptyFieldLeavesClipboard();
    void selectionsAreMarkedSecret_data();
    void selectionsAreMarkedSecret();
    void middleClickPastesAMarkedSelection();
    void clickSelectsResult();
    void hints();
    void hintTimings();
    void hintShowsOncePerVisit();
    void keyboard_data();
    void keyboard();
    void refusalTipGoesAtTheNextKey_data();
    void refusalTipGoesAtTheNextKey();
    void keysWaitWhileAMenuIsOpen_data();
    void keysWaitWhileAMenuIsOpen();
    void tabOrder_data();
    void tabOrder();
    void focusComesBackAfterMinimise();
    void tabClickFocusesTheStrip();
};

void ActionsTest::imagePassword_data() {
    QTest::addColumn<QString>("classes");  // ticks of upper, lower, digits as "UL D" letters present
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("key1");
    QTest::addColumn<QString>("key2");
    QTest::addColumn<QString>("key2After");
    QTest::addColumn<QString>("lengthAfter");
    QTest::addColumn<bool>("digitsAfter");
    QTest::newRow("start") << "ULD"
                           << "8"
                           << ""
                           << ""
                           << "0"
                           << "8" << true;
    QTest::newRow("all classes off") << ""
                                     << "8"
                                     << "abc"
                                     << "1"
                                     << "1"
                                     << "8" << true;
    QTest::newRow("length 99") << "ULD"
                               << "99"
                               << "abc"
                               << "12345"
                               << "12345"
                               << "16" << true;
    QTest::newRow("length 3") << "UL"
                              << "3"
                              << "abc"
                              << "12345"
                              << "12345"
                              << "4" << false;
    QTest::newRow("length empty") << "ULD"
                                  << ""
                                  << "abc"
                                  << "12345"
                                  << "12345"
                                  << "8" << true;
    QTest::newRow("length ab") << "ULD"
                               << "ab"
                               << "abc"
                               << "12345"
                               << "12345"
                               << "8" << true;
    QTest::newRow("keyword2 empty") << "ULD"
                                    << "8"
                                    << "abc"
                                    << ""
                                    << "0"
                                    << "8" << true;
    QTest::newRow("keyword2 abc") << "ULD"
                                  << "8"
                                  << "abc"
                                  << "abc"
                                  << "0"
                                  << "8" << true;
    QTest::newRow("keyword2 -1") << "ULD"
                                 << "8"
                                 << "abc"
                                 << "-1"
                                 << "-1"
                                 << "8" << true;
    QTest::newRow("keyword2 $FF") << "ULD"
                                  << "8"
                                  << "abc"
                                  << "$FF"
                                  << "$FF"
                                  << "8" << true;
    QTest::newRow("Japanese keyword1") << "ULD"
                                       << "16"
                                       << "パスワード①ｱ〜"
                                       << "777"
                                       << "777"
                                       << "16" << true;
}

void ActionsTest::imagePassword() {
    QFETCH(QString, classes);
    QFETCH(QString, length);
    QFETCH(QString, key1);
    QFETCH(QString, key2);
    QFETCH(QString, key2After);
    QFETCH(QString, lengthAfter);
    QFETCH(bool, digitsAfter);
    setClasses(classes);
    edit("edtLen")->setText(length);
    edit("edtKey1")->setText(key1);
    edit("edtKey2")->setText(key2);

    c<QPushButton>("btnImagePwd")->click();

    PwdEngine reference;
    const std::string k1 = *ToCp932(key1), k2 = key2.toStdString(), len = length.toStdString();
    const std::string expected =
        MakeImagePwd(reference, {classes.contains('U'), classes.contains('L'), classes.contains('D'), len}, k1, k2)
            .password;
    QCOMPARE(edit("edtImgPwd")->text(), QString::fromStdString(expected));
    QCOMPARE(edit("edtKey2")->text(), key2After);
    QCOMPARE(edit("edtLen")->text(), lengthAfter);
    QCOMPARE(c<QCheckBox>("chkNumber")->isChecked(), digitsAfter);
    QCOMPARE(edit("edtImgPwd")->text().size(), lengthAfter.toInt());
    if (QTest::currentDataTag() == QByteArray("start"))
        QCOMPARE(edit("edtImgPwd")->text(), QStringLiteral("AAAAAAAA"));
    if (classes.isEmpty())
        QVERIFY(QRegularExpression("^[0-9]+$").match(edit("edtImgPwd")->text()).hasMatch());
    QVERIFY(edit("edtRandomPwd")->text().isEmpty());
}

void ActionsTest::randomPassword_data() {
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("lengthAfter");
    QTest::newRow("defaults") << "ULD"
                              << "8"
                              << "^[A-Za-z][A-Za-z0-9]{7}$"
                              << "8";
    QTest::newRow("all classes off") << ""
                                     << "8"
                                     << "^[0-9]{8}$"
                                     << "8";
    QTest::newRow("length 99") << "UD"
                               << "99"
                               << "^[A-Z][A-Z0-9]{15}$"
                               << "16";
    QTest::newRow("length 3") << "L"
                              << "3"
                              << "^[a-z]{4}$"
                              << "4";
    QTest::newRow("length ab") << "ULD"
                               << "ab"
                               << "^[A-Za-z][A-Za-z0-9]{7}$"
                               << "8";
}

void ActionsTest::randomPassword() {
    QFETCH(QString, classes);
    QFETCH(QString, length);
    QFETCH(QString, pattern);
    QFETCH(QString, lengthAfter);
    modes()->setCurrentIndex(1);
    setClasses(classes);
    edit("edtLen")->setText(length);

    c<QPushButton>("btnRandomPwd")->click();
    const QString first = edit("edtRandomPwd")->text();
    QVERIFY2(QRegularExpression(pattern).match(first).hasMatch(), qPrintable(first));
    QCOMPARE(edit("edtLen")->text(), lengthAfter);
    QVERIFY(c<QCheckBox>("chkNumber")->isChecked() == (classes.contains('D') || classes.isEmpty()));
    QVERIFY(edit("edtImgPwd")->text().isEmpty());
    QVERIFY(edit("edtKey2")->text().isEmpty());  // the random password leaves Keyword2 alone
}

void ActionsTest::imagePasswordSurvivesRandomOnes() {
    edit("edtKey1")->setText("abc");
    edit("edtKey2")->setText("12345");
    c<QPushButton>("btnImagePwd")->click();
    const QString image = edit("edtImgPwd")->text();
    for (int i = 0; i < 3; ++i)
        c<QPushButton>("btnRandomPwd")->click();
    edit("edtImgPwd")->clear();
    c<QPushButton>("btnImagePwd")->click();
    QCOMPARE(edit("edtImgPwd")->text(), image);
    // The first random password of a run after an image password reseeds from the
    // clock, so two in a row differ from each other (the sequence goes on).
    const QString r1 = (c<QPushButton>("btnRandomPwd")->click(), edit("edtRandomPwd")->text());
    const QString r2 = (c<QPushButton>("btnRandomPwd")->click(), edit("edtRandomPwd")->text());
    QVERIFY(r1 != r2);
}

void ActionsTest::unchangedFieldsAreNotRewritten() {
    edit("edtKey2")->setText("12345");
    edit("edtKey2")->setSelection(1, 2);
    QSignalSpy key2(edit("edtKey2"), &QLineEdit::textChanged);
    QSignalSpy length(edit("edtLen"), &QLineEdit::textChanged);
    QSignalSpy digits(c<QCheckBox>("chkNumber"), &QCheckBox::toggled);
    QSignalSpy result(edit("edtImgPwd"), &QLineEdit::textChanged);
    c<QPushButton>("btnImagePwd")->click();
    c<QPushButton>("btnImagePwd")->click();
    QCOMPARE(key2.count(), 0);
    QCOMPARE(length.count(), 0);
    QCOMPARE(digits.count(), 0);
    QCOMPARE(result.count(), 1);  // written once, then the same text again is left alone
    QCOMPARE(edit("edtKey2")->selectedText(), QStringLiteral("23"));

    edit("edtLen")->setText("08");
    c<QPushButton>("btnImagePwd")->click();
    QCOMPARE(length.count(), 2);  // "08", then the normalised "8"
    QCOMPARE(edit("edtLen")->text(), QStringLiteral("8"));
}

void ActionsTest::busyCursorOnEveryPath() {
    QList<Qt::CursorShape> seen;
    connect(edit("edtImgPwd"), &QLineEdit::textChanged, this, [&] {
        seen << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor);
    });
    c<QPushButton>("btnImagePwd")->click();
    QCOMPARE(seen, QList<Qt::CursorShape>{Qt::WaitCursor});
    QVERIFY(!QApplication::overrideCursor());

    // A failure inside the action (a field that somehow holds a character the
    // code page cannot take) is shown in the error box, and the cursor is restored.
    edit("edtKey1")->setValidator(nullptr);
    edit("edtKey1")->setText(QStringLiteral("é"));
    QString boxText;
    bool busyUnderBox = true;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        boxText = box->text();
        busyUnderBox = QApplication::overrideCursor() != nullptr;
        box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(c<QPushButton>("btnImagePwd"), Qt::LeftButton);
    QTRY_VERIFY(!boxText.isEmpty());
    QVERIFY(!busyUnderBox);  // the box shows with the normal cursor
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(edit("edtImgPwd")->text().isEmpty() || edit("edtImgPwd")->text() == QStringLiteral("AAAAAAAA"));
}

void ActionsTest::copy() {
    c<QPushButton>("btnImagePwd")->click();
    QTest::mouseClick(c<QPushButton>("btnCopyImgPwd"), Qt::LeftButton);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("AAAAAAAA"));
    QCOMPARE(data->data("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QCOMPARE(FocusName(), QStringLiteral("btnCopyImgPwd"));
    // The field without the focus shows no selection, also while the user works
    // elsewhere; reaching it again by keyboard selects and shows the whole text.
    QVERIFY(!SelectionDrawn(edit("edtImgPwd")));
    focusOn("edtKey1");
    QTest::keyClicks(edit("edtKey1"), "x");
    QVERIFY(!SelectionDrawn(edit("edtImgPwd")));
    focusOn("btnImagePwd");
    press("Shift+Tab");
    QCOMPARE(FocusName(), QStringLiteral("edtImgPwd"));
    QCOMPARE(edit("edtImgPwd")->selectedText(), QStringLiteral("AAAAAAAA"));
    QVERIFY(SelectionDrawn(edit("edtImgPwd")));
    // Copy while the field itself has the focus (Alt+P, then Alt+C) keeps the selection shown.
    press("Alt+C");
    QCOMPARE(FocusName(), QStringLiteral("edtImgPwd"));
    QVERIFY(SelectionDrawn(edit("edtImgPwd")));

    // The other mode's Copy replaces what was there.
    modes()->setCurrentIndex(1);
    c<QPushButton>("btnRandomPwd")->click();
    c<QPushButton>("btnCopyRandomPwd")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), edit("edtRandomPwd")->text());
}

void ActionsTest::copyOfEmptyFieldLeavesClipboard() {
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    c<QPushButton>("btnCopyImgPwd")->click();
    modes()->setCurrentIndex(1);
    c<QPushButton>("btnCopyRandomPwd")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void ActionsTest::selectionsAreMarkedSecret_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("selection");  // as xclip names it
    auto row = [](const char* field, const char* action, const char* selection) {
        QTest::addRow("%s, %s", action, field) << QString(field) << QString(action) << QString(selection);
    };
    for (const char* field : {"edtImgPwd", "edtRandomPwd", "edtKey1", "edtKey2"}) {
        row(field, "Ctrl+C", "clipboard");
        row(field, "Ctrl+Ins", "clipboard");
        row(field, "menu Copy", "clipboard");
        row(field, "double click", "primary");
        row(field, "drag", "primary");
        row(field, "Ctrl+A", "primary");
    }
    for (const char* field : {"edtKey1", "edtKey2"}) {
        row(field, "Ctrl+X", "clipboard");
        row(field, "Shift+Ins", "clipboard");  // no copy at all: whatever the clipboard held stays
        row(field, "Shift+Home", "primary");
    }
}

// Every way a password or a keyword leaves a field for another program carries
// the hint that keeps it out of clipboard managers' history, and the text as it was.
void ActionsTest::selectionsAreMarkedSecret() {
    QFETCH(QString, field);
    QFETCH(QString, action);
    QFETCH(QString, selection);
    edit("edtKey1")->setText("abc");
    edit("edtKey2")->setText("12345");
    c<QPushButton>("btnImagePwd")->click();
    if (field == "edtRandomPwd") {
        modes()->setCurrentIndex(1);
        c<QPushButton>("btnRandomPwd")->click();
    }
    QLineEdit* source = edit(qPrintable(field));
    const QString text = source->text();
    const QClipboard::Mode mode = selection == "primary" ? QClipboard::Selection : QClipboard::Clipboard;
    focusOn(qPrintable(field));
    source->setCursorPosition(static_cast<int>(text.size()));
    if (action.startsWith("Ctrl+") || action.startsWith("menu "))
        source->selectAll();
    // Nobody holds either selection, so that what is read below comes from this
    // action. (Giving them to another program would leave this one's X time
    // behind theirs, and its own next claim could then fail, as only keys
    // and clicks through the X server move that time on.)
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
    QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard() && !QGuiApplication::clipboard()->ownsSelection());

    const QPoint start(2, source->height() / 2), end(source->width() - 2, source->height() / 2);
    if (action == "double click") {
        // QTest's double click ends on the second press; a user also releases.
        QTest::mouseDClick(source, Qt::LeftButton, {}, start + QPoint(6, 0));
        QTest::mouseRelease(source, Qt::LeftButton, {}, start + QPoint(6, 0));
    } else if (action == "drag") {
        QTest::mousePress(source, Qt::LeftButton, {}, start);
        QTest::mouseMove(source, end);
        QTest::mouseRelease(source, Qt::LeftButton, {}, end);
    } else if (action.startsWith("menu ")) {
        // The field's own context menu, its Copy chosen as a user would.
        QTimer::singleShot(0, this, [] {
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* item : menu->actions()) {
                if (item->text().remove('&').startsWith("Copy"))
                    menu->setActiveAction(item);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent open(QContextMenuEvent::Keyboard, start, source->mapToGlobal(start));
        QApplication::sendEvent(source, &open);
    } else {
        press(action);
    }

    if (action == "Shift+Ins") {  // a paste takes nothing from the field
        QVERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        return;
    }
    QTRY_VERIFY(mode == QClipboard::Selection ? QGuiApplication::clipboard()->ownsSelection()
                                              : QGuiApplication::clipboard()->ownsClipboard());
    const QByteArray nameBytes = selection.toLatin1();
    const char* name = nameBytes.constData();
    const QByteArray expected = (action == "double click" || action == "Shift+Home" || action == "drag")
                                    ? QGuiApplication::clipboard()->text(mode).toUtf8()
                                    : text.toUtf8();
    QVERIFY(!expected.isEmpty() && text.toUtf8().contains(expected));
    QCOMPARE(SelectionText(name), expected);
    QVERIFY2(SelectionFormat(name, "TARGETS").split('\n').contains("x-kde-passwordManagerHint"),
             SelectionFormat(name, "TARGETS").constData());
    QCOMPARE(SelectionFormat(name, "x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
}

// Marking the selection keeps the X convention: select in one field, middle click in another.
void ActionsTest::middleClickPastesAMarkedSelection() {
    c<QPushButton>("btnImagePwd")->click();
    QLineEdit* result = edit("edtImgPwd");
    QTest::mouseDClick(result, Qt::LeftButton, {}, QPoint(10, result->height() / 2));
    QTest::mouseRelease(result, Qt::LeftButton, {}, QPoint(10, result->height() / 2));
    QTRY_VERIFY(QGuiApplication::clipboard()->ownsSelection());
    QCOMPARE(QGuiApplication::clipboard()->mimeData(QClipboard::Selection)->data("x-kde-passwordManagerHint"),
             QByteArrayLiteral("secret"));
    QLineEdit* key1 = edit("edtKey1");
    QTest::mouseClick(key1, Qt::MiddleButton, {}, QPoint(10, key1->height() / 2));
    QCOMPARE(key1->text(), QStringLiteral("AAAAAAAA"));
}

void ActionsTest::clickSelectsResult() {
    c<QPushButton>("btnImagePwd")->click();
    QLineEdit* result = edit("edtImgPwd");
    QTest::mouseClick(result, Qt::LeftButton, {}, QPoint(30, 10));
    QCOMPARE(result->selectedText(), result->text());
    QCOMPARE(FocusName(), QStringLiteral("edtImgPwd"));

    // A drag inside the field selects part of it; the click that ends inside selects all.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    result->deselect();
    QTest::mousePress(result, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(result, QPoint(30, 10));
    QTest::mouseRelease(result, Qt::LeftButton, {}, QPoint(30, 10));
    QCOMPARE(result->selectedText(), result->text());

    // A press inside and a release outside is no click.
    QTest::qWait(QApplication::doubleClickInterval() + 100);  // not a triple click, which selects all
    result->deselect();
    QTest::mousePress(result, Qt::LeftButton, {}, QPoint(30, 10));
    QTest::mouseRelease(result, Qt::LeftButton, {}, QPoint(30, -20));
    QVERIFY(result->selectedText() != result->text());

    // Reaching an input field by mouse does not select; by keyboard it does.
    edit("edtKey1")->setText("abc");
    QTest::mouseClick(edit("edtKey1"), Qt::LeftButton, {}, QPoint(5, 10));
    QVERIFY(!edit("edtKey1")->hasSelectedText());
    press("Tab");
    QCOMPARE(FocusName(), QStringLiteral("edtKey2"));
    press("Shift+Tab");
    QCOMPARE(edit("edtKey1")->selectedText(), QStringLiteral("abc"));
}

// The hint of `control` as shown, after the pointer came to rest on it.
static QString HintShownFor(QWidget* control, QPoint at = QPoint(5, 5)) {
    QToolTip::hideText();
    QTest::qWait(50);
    QTest::mouseMove(control, at);
    QTest::qWait(900);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

void ActionsTest::hints() {
    // Off at start: only "Show hint" shows its own hint.
    QCOMPARE(HintShownFor(edit("edtKey1")), QString());
    QCOMPARE(HintShownFor(c("chkToolTip")), LayoutHint("chkToolTip"));

    QTest::mouseClick(c<QCheckBox>("chkToolTip"), Qt::LeftButton);
    QVERIFY(form->hintsOn());
    QCOMPARE(HintShownFor(edit("edtKey1")), LayoutHint("edtKey1"));
    QCOMPARE(HintShownFor(edit("edtLen")), LayoutHint("GroupBox2"));  // its frame's
    QCOMPARE(HintShownFor(c("Label6")), LayoutHint("Label6"));
    QCOMPARE(HintShownFor(c("Label1")), QString());  // labels without a hint show none
    QCOMPARE(HintShownFor(c("Image1")), QString());
    QCOMPARE(HintShownFor(c<QTabWidget>("PageControl1")->tabBar()), QString());

    // Any key removes a hint that is up (Qt fades it out within 300 ms).
    QCOMPARE(HintShownFor(c("btnEnd")), LayoutHint("btnEnd"));
    press("Shift");
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 600);
    // Also a key that a keyboard rule takes (Enter makes the password).
    QCOMPARE(HintShownFor(c("Label6")), LayoutHint("Label6"));
    press("Return");
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 600);
    QVERIFY(!edit("edtImgPwd")->text().isEmpty());

    QTest::mouseClick(c<QCheckBox>("chkToolTip"), Qt::LeftButton);
    QVERIFY(!form->hintsOn());
    QCOMPARE(HintShownFor(edit("edtKey1")), QString());
    QCOMPARE(HintShownFor(c("chkToolTip")), LayoutHint("chkToolTip"));
}

void ActionsTest::hintTimings() {
    c<QCheckBox>("chkToolTip")->click();
    QToolTip::hideText();
    QTest::qWait(3000);  // let any earlier hint's quick-show period run out

    QElapsedTimer clock;
    QTest::mouseMove(edit("edtKey1"), QPoint(5, 5));
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 2000);
    const qint64 shownAfter = clock.elapsed();
    QVERIFY2(shownAfter >= 400 && shownAfter <= 1000, qPrintable(QString::number(shownAfter)));

    // Moving to another control while the hint is up shows that one at once.
    clock.restart();
    QTest::mouseMove(edit("edtKey2"), QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible() && QToolTip::text() == LayoutHint("edtKey2"), 1000);
    QVERIFY2(clock.elapsed() < 300, qPrintable(QString::number(clock.elapsed())));

    clock.restart();
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 5000);
    const qint64 goneAfter = clock.elapsed();
    QVERIFY2(goneAfter >= 2000 && goneAfter <= 3500, qPrintable(QString::number(goneAfter)));
}

void ActionsTest::hintShowsOncePerVisit() {
    c<QCheckBox>("chkToolTip")->click();
    QToolTip::hideText();
    QTest::qWait(3000);

    // The pointer keeps moving on one control: its hint shows once, goes after
    // its time and does not come back during the same visit.
    QTest::mouseMove(edit("edtKey1"), QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 2000);
    bool gone = false;
    for (int step = 0; step < 45; ++step) {  // about 4.5 s
        QTest::mouseMove(edit("edtKey1"), QPoint(5 + step % 2, 5));
        QTest::qWait(100);
        if (!QToolTip::isVisible())
            gone = true;
        QVERIFY2(!(gone && QToolTip::isVisible()), qPrintable(QString("shown again at step %1").arg(step)));
    }
    QVERIFY(gone);

    // The next control's hint then takes the usual wait, as none is up.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseMove(edit("edtKey2"), QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 2000);
    QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));

    // Moving from a field to the frame whose hint it borrows keeps the hint up.
    QToolTip::hideText();
    QTest::mouseMove(edit("edtLen"), QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 2000);
    QTest::mouseMove(c("GroupBox2"), QPoint(100, 30));
    QTest::qWait(800);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), LayoutHint("GroupBox2"));
}

void ActionsTest::keyboard_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    // The state reads: shown mode, focus, whether each result field is filled; or "closed".
    for (const QJsonValue& value : KeyboardCases()) {
        const QJsonArray row = value.toArray();
        QTest::newRow(qPrintable(row[0].toString()))
            << row[1].toInt() << row[2].toString() << row[3].toString() << row[4].toString();
    }
}

void ActionsTest::keyboard() {
    QFETCH(int, mode);
    QFETCH(QString, focus);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    modes()->setCurrentIndex(mode - 1);
    edit("edtKey1")->setText("abc");
    focusOn(qPrintable(focus));

    press(QtKeys(keys));
    QTest::qWait(20);

    const QString state = !form->isVisible() ? QStringLiteral("closed")
                                             : QStringLiteral("mode%1 %2 img%3 rnd%4")
                                                   .arg(modes()->currentIndex() + 1)
                                                   .arg(FocusName())
                                                   .arg(edit("edtImgPwd")->text().isEmpty() ? "-" : "")
                                                   .arg(edit("edtRandomPwd")->text().isEmpty() ? "-" : "");
    QCOMPARE(state, expected);

    // A field reached by an accelerator or Ctrl+Tab has its whole text
    // selected, also when the accelerator names the field that has the focus.
    const bool namesField = (keys == "Alt+1" && expected.startsWith("mode1 edtKey1")) ||
                            (keys == "Alt+2" && expected.startsWith("mode1 edtKey2"));
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        field && (field->objectName() != focus || namesField)) {
        QCOMPARE(field->selectedText(), field->text());
    }
    // No key typed a character anywhere, but the plain letter in a field.
    if (!form->isVisible())
        return;
    QCOMPARE(edit("edtKey1")->text(),
             keys == "G" && focus == "edtKey1" ? QStringLiteral("abcg") : QStringLiteral("abc"));
    QCOMPARE(edit("edtLen")->text(), QStringLiteral("8"));
    QVERIFY(edit("edtKey2")->text().isEmpty() || edit("edtKey2")->text() == "0");
}

void ActionsTest::refusalTipGoesAtTheNextKey_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("throughX");
    QTest::addColumn<QString>("expected");
    // The key comes through the X server, as a user's would, or is handed to the
    // focused control, as an input method or a test does.
    auto row = [](const char* name, const char* keys, const char* expected) {
        QTest::addRow("%s, X server", name) << QString(keys) << true << QString(expected);
        QTest::addRow("%s, to the control", name) << QString(keys) << false << QString(expected);
    };
    // The state reads: shown mode, focus, Keyword1, whether the image password is filled.
    row("Enter", "Return", "mode1 edtKey1 ab img");
    row("Alt+G", "Alt+G", "mode1 edtKey1 ab img");
    row("Alt+2", "Alt+2", "mode1 edtKey2 ab img-");
    row("Tab", "Tab", "mode1 edtKey2 ab img-");
    row("Ctrl+Tab", "Ctrl+Tab", "mode2 edtRandomPwd ab img-");
    row("plain letter", "C", "mode1 edtKey1 abc img-");
}

// A character Keyword1 refuses shows the refusal tip; the next key, whichever
// rule takes it, removes the tip as it does what it does.
void ActionsTest::refusalTipGoesAtTheNextKey() {
    QFETCH(QString, keys);
    QFETCH(bool, throughX);
    QFETCH(QString, expected);
    auto* tip = c<QLabel>("refusalTip");
    QLineEdit* key1 = edit("edtKey1");
    key1->setText("ab");
    focusOn("edtKey1");
    kelvaro::testing::TypeText(key1, QStringLiteral("\u00e9"));
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(key1->text(), QStringLiteral("ab"));

    if (throughX) {
        RunXClient("xdotool", {"key", XdotoolKeys(keys)});
    } else {
        press(keys);
    }
    const auto state = [&] {
        return QStringLiteral("mode%1 %2 %3 img%4")
            .arg(modes()->currentIndex() + 1)
            .arg(FocusName(), key1->text(), edit("edtImgPwd")->text().isEmpty() ? "-" : "");
    };
    // Once the key has done its work, the tip is gone too: the same key press did both
    // (the tip's own time, some seconds, has not run out yet).
    QTRY_COMPARE(state(), expected);
    QVERIFY(!tip->isVisible());
}

void ActionsTest::keysWaitWhileAMenuIsOpen_data() {
    QTest::addColumn<QString>("keys");  // as xdotool names them
    for (const char* keys : {"alt+q", "alt+g", "alt+p", "alt+2", "ctrl+Tab", "Return"})
        QTest::newRow(keys) << QString(keys);
}

// A field's context menu is open: the window's own keys wait until it is
// gone. The keys come through the X server, as a user's would.
void ActionsTest::keysWaitWhileAMenuIsOpen() {
    QFETCH(QString, keys);
    QLineEdit* key1 = edit("edtKey1");
    key1->setText("abc");
    focusOn("edtKey1");
    bool menuSeen = false, menuClosed = false;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        menuSeen = true;
        RunXClient("xdotool", {"key", keys});
        // Escape closes the menu; once it is gone, the key before it was handled too.
        RunXClient("xdotool", {"key", "Escape"});
        QTRY_VERIFY(!QApplication::activePopupWidget());
        menuClosed = true;
    });
    const QPoint at(5, key1->height() / 2);
    QContextMenuEvent open(QContextMenuEvent::Mouse, at, key1->mapToGlobal(at));
    QApplication::sendEvent(key1, &open);  // the menu may run its own loop, or pop up and return
    (void)QTest::qWaitFor([&] { return menuClosed; }, 30000);
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();  // a failed check above left it open
    QVERIFY(menuSeen && menuClosed);

    QVERIFY(form->isVisible());
    QCOMPARE(modes()->currentIndex(), 0);
    QCOMPARE(FocusName(), QStringLiteral("edtKey1"));
    QCOMPARE(key1->text(), QStringLiteral("abc"));
    QVERIFY(edit("edtImgPwd")->text().isEmpty());
}

void ActionsTest::tabOrder_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("stops");
    // From the design's table of controls, not from the layout the window is built from.
    QTest::newRow("Mode 1") << 0 << DesignTabCycle(0);
    QTest::newRow("Mode 2") << 1 << DesignTabCycle(1);
    QVERIFY(DesignTabCycle(0).size() > 1);
}

void ActionsTest::tabOrder() {
    QFETCH(int, mode);
    QFETCH(QStringList, stops);
    modes()->setCurrentIndex(mode);
    focusOn("PageControl1");
    QStringList forward = {FocusName()};
    for (int i = 0; i < stops.size(); ++i) {
        press("Tab");
        forward << FocusName();
    }
    QCOMPARE(forward, stops + QStringList{stops.first()});  // cyclic

    QStringList backward = {FocusName()};
    for (int i = 0; i < stops.size(); ++i) {
        press("Shift+Tab");
        backward.prepend(FocusName());
    }
    QCOMPARE(backward, QStringList{stops.first()} + stops.mid(1) + QStringList{stops.first()});
}

void ActionsTest::focusComesBackAfterMinimise() {
    focusOn("edtKey2");
    form->showMinimized();
    QTRY_VERIFY(form->isMinimized());
    form->showNormal();
    QVERIFY(kelvaro::testing::Activate(*form));
    QTRY_COMPARE(FocusName(), QStringLiteral("edtKey2"));
}

void ActionsTest::tabClickFocusesTheStrip() {
    focusOn("edtKey1");
    QTabBar* strip = modes()->tabBar();
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(1).center());
    QCOMPARE(modes()->currentIndex(), 1);
    QCOMPARE(FocusName(), QStringLiteral("PageControl1"));
    press("Return");  // Enter on the strip makes the shown mode's password
    QVERIFY(!edit("edtRandomPwd")->text().isEmpty());
}

KELVARO_TEST_MAIN(ActionsTest)
#include "actions_test.moc"
