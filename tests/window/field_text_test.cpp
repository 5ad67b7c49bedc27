// Code page 932 conversion and the byte limit of the edit fields, driven as a
// user would: keys, clipboard, middle click, drop and input method.
#include "field_text.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

#include "activation.h"

using kelvaro::ByteLimitValidator;
using kelvaro::FieldTextBytes;
using kelvaro::FromCp932;
using kelvaro::LimitFieldBytes;
using kelvaro::Refusal;
using kelvaro::ToCp932;

namespace {

const QString kEmoji = QString::fromUtf16(u"\U0001F600");  // a surrogate pair
const QString kHighSurrogate(QChar(0xD83D));
const QString kLowSurrogate(QChar(0xDE00));
const QString kNul(QChar(0));

// The tables' limits are ints; this one stands for kelvaro::kNoByteLimit.
constexpr int kNoLimit = -1;

std::size_t Limit(int maxBytes) {
    return maxBytes == kNoLimit ? kelvaro::kNoByteLimit : static_cast<std::size_t>(maxBytes);
}

// How a text gets into the field in one piece.
enum class Route { CtrlV, Insert, InputMethod, MiddleClick, Drop };

QString RouteName(Route route) {
    switch (route) {
        case Route::CtrlV:
            return "ctrl+v";
        case Route::Insert:
            return "insert()";
        case Route::InputMethod:
            return "input method";
        case Route::MiddleClick:
            return "middle click";
        case Route::Drop:
            return "drop";
    }
    return {};
}

// A point right of any text in the field, so that the cursor lands at the end.
QPoint PastEnd(const QLineEdit& edit) { return {edit.width() - 4, edit.height() / 2}; }

void Put(QLineEdit* edit, Route route, const QString& text) {
    switch (route) {
        case Route::CtrlV:
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            break;
        case Route::Insert:
            edit->insert(text);
            break;
        case Route::InputMethod: {
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(edit, &event);
            break;
        }
        case Route::MiddleClick:
            QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
            QTest::mouseClick(edit, Qt::MiddleButton, {}, PastEnd(*edit));
            break;
        case Route::Drop: {
            QMimeData mime;
            mime.setText(text);
            QDragEnterEvent enter(PastEnd(*edit), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            QDropEvent drop(PastEnd(*edit), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &drop);
            break;
        }
    }
}

// Types `text` one character at a time, a surrogate pair as one key, the way
// a keyboard layout that produces the character would.
void Type(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, n);
        if (n == 1 && character[0].unicode() < 0x80)
            QTest::keyClick(widget, character[0].toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, character, Qt::NoModifier);
        i += n;
    }
}

}  // namespace

Q_DECLARE_METATYPE(Route)

namespace {

// How a text gets into the field, refusals included.
enum class Entry { Keys, CtrlV, Insert, InputMethod, MiddleClick, Drop };

}  // namespace

Q_DECLARE_METATYPE(Entry)

namespace {

const char* EntryName(Entry entry) {
    switch (entry) {
        case Entry::Keys:
            return "keys";
        case Entry::CtrlV:
            return "ctrl+v";
        case Entry::Insert:
            return "insert()";
        case Entry::InputMethod:
            return "input method";
        case Entry::MiddleClick:
            return "middle click";
        case Entry::Drop:
            return "drop";
    }
    return "";
}

}  // namespace

class FieldTextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void toCp932_data();
    void toCp932();
    void fromCp932_data();
    void fromCp932();
    void roundTrip_data();
    void roundTrip();

    void typing_data();
    void typing();
    void typingOverSelection_data();
    void typingOverSelection();
    void insertion_data();
    void insertion();
    void setText_data();
    void setText();

    void refusalKeepsUndoHistory();
    void undoAfterPasteThatFits();
    void undoAfterCutPaste();
    void returnWorksAfterRefusals();
    void limitingFieldWithText();
    void fieldBytesThrowsForUnrepresentableText();
    void inputRefused_data();
    void inputRefused();
    void noRefusalForSetTextOrFittingInput();

private:
    // A fresh field with focus in the shown window, limited to maxBytes.
    QLineEdit* NewField(int maxBytes);

    QWidget window_;
    QLineEdit* edit_ = nullptr;
};

void FieldTextTest::initTestCase() {
    window_.resize(900, 60);
    QVERIFY(kelvaro::testing::ShowActive(window_));
}

QLineEdit* FieldTextTest::NewField(int maxBytes) {
    delete edit_;
    edit_ = new QLineEdit(&window_);
    edit_->setGeometry(10, 10, 880, 40);
    LimitFieldBytes(edit_, Limit(maxBytes));
    edit_->show();
    edit_->setFocus();
    return edit_;
}

// Every check that a limited field keeps to its rules, after any edit.
#define VERIFY_FIELD_RULES(edit, maxBytes)                                 \
    do {                                                                   \
        const auto bytes_ = ToCp932((edit)->text());                       \
        QVERIFY2(bytes_.has_value(), qPrintable((edit)->text()));          \
        if ((maxBytes) > 0)                                                \
            QVERIFY(bytes_->size() <= static_cast<std::size_t>(maxBytes)); \
        QVERIFY((edit)->hasAcceptableInput());                             \
    } while (false)

void FieldTextTest::toCp932_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("representable");
    QTest::addColumn<QByteArray>("hex");

    QTest::newRow("ascii") << "abc" << true << QByteArray("616263");
    QTest::newRow("empty") << "" << true << QByteArray("");
    QTest::newRow("hiragana") << "あ" << true << QByteArray("82a0");
    QTest::newRow("kanji") << "漢字" << true << QByteArray("8abf8e9a");
    QTest::newRow("half-width katakana") << "ｱﾟ" << true << QByteArray("b1df");
    QTest::newRow("wave dash") << QString(QChar(0x301C)) << true << QByteArray("8160");
    QTest::newRow("fullwidth tilde") << QString(QChar(0xFF5E)) << true << QByteArray("8160");
    QTest::newRow("NEC circled one") << "①" << true << QByteArray("8740");
    QTest::newRow("NEC roman numeral one") << "Ⅰ" << true << QByteArray("8754");
    QTest::newRow("IBM extension") << "髙" << true << QByteArray("fbfc");
    QTest::newRow("mixed widths") << "aｱあ①" << true << QByteArray("61b182a08740");
    QTest::newRow("e acute") << "é" << false << QByteArray();
    QTest::newRow("e acute after ascii") << "abcé" << false << QByteArray();
    QTest::newRow("euro") << "€" << false << QByteArray();
    QTest::newRow("hangul") << "한" << false << QByteArray();
    QTest::newRow("emoji") << kEmoji << false << QByteArray();
    QTest::newRow("emoji between kana") << "あ" + kEmoji + "い" << false << QByteArray();
    QTest::newRow("lone high surrogate at end") << "ab" + kHighSurrogate << false << QByteArray();
    QTest::newRow("lone high surrogate inside") << "a" + kHighSurrogate + "b" << false << QByteArray();
    QTest::newRow("lone low surrogate") << kLowSurrogate + "a" << false << QByteArray();
}

void FieldTextTest::toCp932() {
    QFETCH(QString, text);
    QFETCH(bool, representable);
    QFETCH(QByteArray, hex);

    const auto bytes = ToCp932(text);
    QCOMPARE(bytes.has_value(), representable);
    if (representable)
        QCOMPARE(QByteArray::fromStdString(*bytes).toHex(), hex);
}

void FieldTextTest::fromCp932_data() {
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QString>("text");

    const QString bad(QChar(0xFFFD));
    QTest::newRow("empty") << QByteArray("") << "";
    QTest::newRow("ascii") << QByteArray("616263") << "abc";
    QTest::newRow("hiragana") << QByteArray("82a0") << "あ";
    QTest::newRow("half-width katakana") << QByteArray("b1df") << "ｱﾟ";
    QTest::newRow("81 60") << QByteArray("8160") << QString(QChar(0xFF5E));
    QTest::newRow("NEC circled one") << QByteArray("8740") << "①";
    QTest::newRow("IBM extension") << QByteArray("fbfc") << "髙";
    QTest::newRow("lead byte at the end") << QByteArray("6182") << "a" + bad;
    QTest::newRow("lead byte before a space") << QByteArray("812061") << bad + " a";
    QTest::newRow("byte without a code") << QByteArray("61ff82a0") << "a" + bad + "あ";
}

void FieldTextTest::fromCp932() {
    QFETCH(QByteArray, hex);
    QFETCH(QString, text);

    QCOMPARE(FromCp932(QByteArray::fromHex(hex).toStdString()), text);
}

void FieldTextTest::roundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");

    QString ascii;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        ascii += QChar(c);
    QString katakana;
    for (char16_t c = 0xFF61; c <= 0xFF9F; ++c)
        katakana += QChar(c);

    QTest::newRow("printable ascii") << ascii << 95;
    QTest::newRow("half-width katakana") << katakana << 63;
    QTest::newRow("japanese sentence") << "東京都の天気は晴れ、気温２５℃です。" << 36;
    QTest::newRow("extensions") << "①⑳ⅰⅨ㈱髙﨑" << 14;
    // Longer than any first guess at the output size.
    QTest::newRow("long mixed") << QString("あｱa①髙").repeated(3000) << 3000 * 8;
}

void FieldTextTest::roundTrip() {
    QFETCH(QString, text);
    QFETCH(int, bytes);

    const auto encoded = ToCp932(text);
    QVERIFY(encoded.has_value());
    QCOMPARE(static_cast<int>(encoded->size()), bytes);
    QCOMPARE(FromCp932(*encoded), text);
}

void FieldTextTest::typing_data() {
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    const QString a30 = QString("a").repeated(30);
    const QString a31 = QString("a").repeated(31);
    QTest::newRow("ascii stops at 8") << 8 << "abcdefghij"
                                      << "abcdefgh";
    QTest::newRow("ascii stops at 32") << 32 << QString("x").repeated(40) << QString("x").repeated(32);
    QTest::newRow("double-byte stops at 8") << 8 << "あいうえお"
                                            << "あいうえ";
    QTest::newRow("double-byte ends on byte 32") << 32 << a30 + "あb" << a30 + "あ";
    QTest::newRow("double-byte would end on byte 33") << 32 << a31 + "あb" << a31 + "b";
    QTest::newRow("mixed widths at 8") << 8 << "aｱあいうb"
                                       << "aｱあいう";
    QTest::newRow("limit 2 takes one double-byte") << 2 << "あい"
                                                   << "あ";
    QTest::newRow("limit 2 after ascii") << 2 << "aあb"
                                         << "ab";
    QTest::newRow("limit 2 half-width") << 2 << "ｱｲｳ"
                                        << "ｱｲ";
    QTest::newRow("e acute refused") << 8 << "aéb"
                                     << "ab";
    QTest::newRow("emoji refused") << 8 << "a" + kEmoji + "b"
                                   << "ab";
    QTest::newRow("no limit refuses e acute") << kNoLimit << "xéy" + kEmoji + "z"
                                              << "xyz";
    QTest::newRow("no limit takes many") << kNoLimit << QString("あ").repeated(60) << QString("あ").repeated(60);
}

void FieldTextTest::typing() {
    QFETCH(int, maxBytes);
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    QLineEdit* edit = NewField(maxBytes);
    QTRY_VERIFY(edit->hasFocus());
    Type(edit, keys);
    QCOMPARE(edit->text(), expected);
    QCOMPARE(edit->cursorPosition(), expected.size());
    VERIFY_FIELD_RULES(edit, maxBytes);
}

void FieldTextTest::typingOverSelection_data() {
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole full field") << 2 << "ab" << 0 << 2 << "あ"
                                      << "あ";
    QTest::newRow("two bytes freed") << 8 << "abcdefgh" << 2 << 2 << "あ"
                                     << "abあefgh";
    QTest::newRow("one byte freed is too few") << 8 << "abcdefgh" << 2 << 1 << "あ"
                                               << "abcdefgh";
    QTest::newRow("double-byte freed for ascii") << 4 << "あい" << 0 << 1 << "x"
                                                 << "xい";
}

void FieldTextTest::typingOverSelection() {
    QFETCH(int, maxBytes);
    QFETCH(QString, initial);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QLineEdit* edit = NewField(maxBytes);
    QTRY_VERIFY(edit->hasFocus());
    edit->setText(initial);
    edit->setSelection(selectionStart, selectionLength);
    Type(edit, key);
    QCOMPARE(edit->text(), expected);
    VERIFY_FIELD_RULES(edit, maxBytes);
}

void FieldTextTest::insertion_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCursor");

    struct Case {
        const char* name;
        int maxBytes;
        QString initial;
        int cursor;  // -1: at the end
        int selectionLength;
        QString inserted;
        QString expected;
        int expectedCursor;
    };
    const QString a30 = QString("a").repeated(30);
    const QString many = QString("あ").repeated(1000);
    const Case cases[] = {
        {"cut before the double-byte that passes 8", 8, "abc", -1, 0, "あいう", "abcあい", 5},
        {"double-byte ends on byte 8", 8, "abcd", -1, 0, "あいう", "abcdあい", 6},
        {"a single byte after the double-byte that passes 8", 8, "abcde", -1, 0, "あいx", "abcdeあx", 7},
        {"double-byte ends on byte 32", 32, a30, -1, 0, "あい", a30 + "あ", 31},
        {"leaves out a character without a code", 32, "ab", -1, 0, "cdéfg", "abcdfg", 6},
        {"leaves out an emoji", 32, "", -1, 0, "x" + kEmoji + "y", "xy", 2},
        {"leaves out a lone surrogate", 32, "", -1, 0, "ab" + kHighSurrogate + "cd", "abcd", 4},
        {"limit 2 half-width", 2, "", -1, 0, "ｱｲｳ", "ｱｲ", 2},
        {"no limit still leaves out e acute", kNoLimit, "abc", -1, 0, "déf", "abcdf", 5},
        {"no limit keeps a long text", kNoLimit, "", -1, 0, many, many, 1000},
        {"nothing fits", 8, "abcdefgh", -1, 0, "xyz", "abcdefgh", 8},
        {"limit 2 refuses half a double-byte", 2, "a", -1, 0, "あ", "a", 1},
        {"unrepresentable first", 32, "ab", -1, 0, "éa", "aba", 3},
        {"middle keeps the tail", 8, "abcdef", 3, 0, "XYZ", "abcXYdef", 5},
        {"insertion repeating the tail", 8, "abcd", 2, 0, "cdcdcd", "abcdcdcd", 6},
        {"insertion repeating the text around it", 5, "aaaa", 2, 0, "aa", "aaaaa", 3},
        {"selection frees bytes", 8, "abcdefgh", 2, 4, "あいう", "abあいgh", 4},
        {"insertion repeating the selection start", 8, "abcdefgh", 2, 4, "cdXYZ", "abcdXYgh", 6},
        {"nothing fits over a selection", 8, "abcdefgh", 2, 2, "ééé", "abcdefgh", 4},
        // A NUL ends the text as a line break does; a tab is kept.
        {"cut at a NUL", 32, "ab", -1, 0, "c\td" + kNul + "ef", "abc\td", 5},
        {"NUL first", 32, "ab", -1, 0, kNul + "cd", "ab", 2},
        {"NUL in the middle keeps the tail", 32, "abcd", 2, 0, "XY" + kNul + "Z", "abXYcd", 4},
    };
    for (const Case& c : cases) {
        const bool atEnd = c.cursor < 0 && c.selectionLength == 0;
        for (Route route : {Route::CtrlV, Route::Insert, Route::InputMethod, Route::MiddleClick, Route::Drop}) {
            // A middle click or a drop puts the text where the mouse is.
            if (!atEnd && (route == Route::MiddleClick || route == Route::Drop))
                continue;
            QTest::addRow("%s, %s", c.name, qPrintable(RouteName(route)))
                << route << c.maxBytes << c.initial << (c.cursor < 0 ? int(c.initial.size()) : c.cursor)
                << c.selectionLength << c.inserted << c.expected << c.expectedCursor;
        }
    }
}

void FieldTextTest::insertion() {
    QFETCH(Route, route);
    QFETCH(int, maxBytes);
    QFETCH(QString, initial);
    QFETCH(int, cursor);
    QFETCH(int, selectionLength);
    QFETCH(QString, inserted);
    QFETCH(QString, expected);
    QFETCH(int, expectedCursor);

    QLineEdit* edit = NewField(maxBytes);
    QTRY_VERIFY(edit->hasFocus());
    edit->setText(initial);
    if (selectionLength > 0)
        edit->setSelection(cursor, selectionLength);
    else
        edit->setCursorPosition(cursor);
    QSignalSpy textChanged(edit, &QLineEdit::textChanged);

    Put(edit, route, inserted);

    QCOMPARE(edit->text(), expected);
    QCOMPARE(edit->cursorPosition(), expectedCursor);
    QCOMPARE(textChanged.size(), expected == initial ? 0 : 1);
    VERIFY_FIELD_RULES(edit, maxBytes);
}

void FieldTextTest::setText_data() {
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("too long") << 8 << ""
                              << "abcdefghij"
                              << "abcdefgh";
    QTest::newRow("double-byte would pass the limit") << 8 << ""
                                                      << "abcdeあい"
                                                      << "abcdeあ";
    QTest::newRow("unrepresentable") << 32 << ""
                                     << "abécd"
                                     << "ab";
    QTest::newRow("emoji") << 32 << ""
                           << "a" + kEmoji + "b"
                           << "a";
    QTest::newRow("ending like the text before") << 8 << "ab"
                                                 << "xxxxxxxxab"
                                                 << "xxxxxxxx";
    QTest::newRow("starting like the text before") << 8 << "abcd"
                                                   << "abcdあいう"
                                                   << "abcdあい";
    QTest::newRow("nothing fits") << 8 << "abc"
                                  << "éabc"
                                  << "";
    QTest::newRow("text before and a misfit") << 8 << "ab"
                                              << "abé"
                                              << "ab";
    QTest::newRow("fits") << 8 << "abc"
                          << "あいう"
                          << "あいう";
    QTest::newRow("empty") << 8 << "abc"
                           << ""
                           << "";
    QTest::newRow("NUL") << 32 << ""
                         << "ab" + kNul + "cd"
                         << "ab";
}

void FieldTextTest::setText() {
    QFETCH(int, maxBytes);
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QLineEdit* edit = NewField(maxBytes);
    edit->setText(before);
    edit->setText(text);
    QCOMPARE(edit->text(), expected);
    QCOMPARE(edit->cursorPosition(), expected.size());
    VERIFY_FIELD_RULES(edit, maxBytes);
}

void FieldTextTest::refusalKeepsUndoHistory() {
    QLineEdit* edit = NewField(4);
    QTRY_VERIFY(edit->hasFocus());
    Type(edit, "abcd");
    Type(edit, "e");
    Put(edit, Route::CtrlV, "xy");
    Put(edit, Route::InputMethod, "あ");
    QCOMPARE(edit->text(), "abcd");

    QTest::keySequence(edit, QKeySequence::Undo);
    QCOMPARE(edit->text(), "");
    QTest::keySequence(edit, QKeySequence::Redo);
    QCOMPARE(edit->text(), "abcd");
    VERIFY_FIELD_RULES(edit, 4);
}

void FieldTextTest::undoAfterPasteThatFits() {
    QLineEdit* edit = NewField(8);
    QTRY_VERIFY(edit->hasFocus());
    Type(edit, "ab");
    Put(edit, Route::CtrlV, "cdあ");
    QCOMPARE(edit->text(), "abcdあ");

    QTest::keySequence(edit, QKeySequence::Undo);
    QCOMPARE(edit->text(), "ab");
    QTest::keySequence(edit, QKeySequence::Redo);
    QCOMPARE(edit->text(), "abcdあ");
}

void FieldTextTest::undoAfterCutPaste() {
    QLineEdit* edit = NewField(8);
    QTRY_VERIFY(edit->hasFocus());
    Type(edit, "ab");
    Put(edit, Route::CtrlV, "cdefghijk");
    QCOMPARE(edit->text(), "abcdefgh");

    // Keeping part of a paste rewrites the text, and QLineEdit starts a new
    // undo history from it: undo has nothing to take back.
    QTest::keySequence(edit, QKeySequence::Undo);
    QCOMPARE(edit->text(), "abcdefgh");
    VERIFY_FIELD_RULES(edit, 8);

    // The limit still counts from the cut text, and the new history works.
    QTest::keyClick(edit, Qt::Key_Backspace);
    Type(edit, "あz");
    QCOMPARE(edit->text(), "abcdefgz");
    QTest::keySequence(edit, QKeySequence::Undo);
    QCOMPARE(edit->text(), "abcdefg");
    QTest::keySequence(edit, QKeySequence::Undo);
    QCOMPARE(edit->text(), "abcdefgh");
    VERIFY_FIELD_RULES(edit, 8);
}

void FieldTextTest::returnWorksAfterRefusals() {
    QLineEdit* edit = NewField(2);
    QTRY_VERIFY(edit->hasFocus());
    QSignalSpy returnPressed(edit, &QLineEdit::returnPressed);
    Type(edit, "aéb");
    Type(edit, "c");
    Put(edit, Route::CtrlV, "xyz");
    QCOMPARE(edit->text(), "ab");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(returnPressed.size(), 1);

    edit->setText("あいう");
    QCOMPARE(edit->text(), "あ");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(returnPressed.size(), 2);
}

void FieldTextTest::limitingFieldWithText() {
    QLineEdit* edit = NewField(kNoLimit);
    QTRY_VERIFY(edit->hasFocus());
    Type(edit, "abcdefgh");
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), "abcd");

    // A second limit replaces the first; undo cannot bring back the longer
    // text typed before it.
    LimitFieldBytes(edit, 4);
    QCOMPARE(edit->findChildren<ByteLimitValidator*>().size(), 1);
    QTest::keySequence(edit, QKeySequence::Undo);
    QCOMPARE(edit->text(), "abcd");
    VERIFY_FIELD_RULES(edit, 4);

    LimitFieldBytes(edit, 3);
    QCOMPARE(edit->text(), "abc");

    // A field filled before it got a limit.
    QLineEdit plain;
    plain.setText("aあé");
    LimitFieldBytes(&plain, kelvaro::kNoByteLimit);
    QCOMPARE(plain.text(), "aあ");
    plain.setText("aあいう");
    LimitFieldBytes(&plain, 4);
    QCOMPARE(plain.text(), "aあ");
}

void FieldTextTest::fieldBytesThrowsForUnrepresentableText() {
    QLineEdit edit;
    edit.setText("aあ");
    QCOMPARE(QByteArray::fromStdString(FieldTextBytes(edit)).toHex(), QByteArray("6182a0"));
    edit.setText("aあé");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, FieldTextBytes(edit));
    edit.setText("a" + kEmoji);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, FieldTextBytes(edit));
}

void FieldTextTest::inputRefused_data() {
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Refusal>("why");

    struct Case {
        const char* name;
        int maxBytes;
        QString initial, inserted, expected;
        Refusal why;
    };
    const Case cases[] = {
        {"key on a full field", 8, "abcdefgh", "x", "abcdefgh", Refusal::kTooLong},
        {"double-byte on the last byte", 8, "abcdefg", "あ", "abcdefg", Refusal::kTooLong},
        {"key without a code", 8, "ab", "é", "ab", Refusal::kNoCode},
        {"emoji", 8, "ab", kEmoji, "ab", Refusal::kNoCode},
        {"kept in part at the limit", 8, "abcdef", "あい", "abcdefあ", Refusal::kTooLong},
        {"kept in part at a line break", 32, "ab", "cd\nef", "abcd", Refusal::kLineBreak},
        {"carriage return first", 32, "ab", "\rcd", "ab", Refusal::kLineBreak},
        {"kept in part at a NUL", 32, "ab", "c" + kNul + "d", "abc", Refusal::kNul},
        {"kept in part at a lone surrogate", kNoLimit, "", "x" + kLowSurrogate, "x", Refusal::kNoCode},
    };
    for (const Case& c : cases) {
        for (Entry entry :
             {Entry::Keys, Entry::CtrlV, Entry::Insert, Entry::InputMethod, Entry::MiddleClick, Entry::Drop}) {
            // A key carries one printable character.
            const bool oneKey = c.inserted.size() == (c.inserted == kEmoji ? 2 : 1) && c.inserted[0] >= u' ';
            if (entry == Entry::Keys && !oneKey)
                continue;
            QTest::addRow("%s, %s", c.name, EntryName(entry))
                << entry << c.maxBytes << c.initial << c.inserted << c.expected << c.why;
        }
    }
}

// The reason reaches a receiver connected as the window connects it.
void FieldTextTest::inputRefused() {
    QFETCH(Entry, entry);
    QFETCH(int, maxBytes);
    QFETCH(QString, initial);
    QFETCH(QString, inserted);
    QFETCH(QString, expected);
    QFETCH(Refusal, why);

    QLineEdit* edit = NewField(maxBytes);
    QTRY_VERIFY(edit->hasFocus());
    edit->setText(initial);
    edit->setCursorPosition(static_cast<int>(initial.size()));
    auto* validator = edit->findChild<ByteLimitValidator*>();
    QVERIFY(validator);
    QList<Refusal> received;
    connect(
        validator, &ByteLimitValidator::inputRefused, edit, [&received](Refusal r) { received << r; },
        Qt::QueuedConnection);

    switch (entry) {
        case Entry::Keys:
            Type(edit, inserted);
            break;
        case Entry::CtrlV:
            Put(edit, Route::CtrlV, inserted);
            break;
        case Entry::Insert:
            Put(edit, Route::Insert, inserted);
            break;
        case Entry::InputMethod:
            Put(edit, Route::InputMethod, inserted);
            break;
        case Entry::MiddleClick:
            Put(edit, Route::MiddleClick, inserted);
            break;
        case Entry::Drop:
            Put(edit, Route::Drop, inserted);
            break;
    }

    QCOMPARE(edit->text(), expected);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.front(), why);
    VERIFY_FIELD_RULES(edit, maxBytes);
}

void FieldTextTest::noRefusalForSetTextOrFittingInput() {
    QLineEdit* edit = NewField(8);
    QTRY_VERIFY(edit->hasFocus());
    auto* validator = edit->findChild<ByteLimitValidator*>();
    QVERIFY(validator);
    QSignalSpy refused(validator, &ByteLimitValidator::inputRefused);

    // The program's own texts are cut without a word.
    edit->setText("abcdefghijk");
    QCOMPARE(edit->text(), "abcdefgh");
    edit->clear();
    Type(edit, "abc");
    Put(edit, Route::CtrlV, "dあ");
    Put(edit, Route::InputMethod, "ｱ");
    QCOMPARE(edit->text(), "abcdあｱ");
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Then one refusal, which a later event loop turn does not repeat.
    Put(edit, Route::CtrlV, "xyz");
    QCOMPARE(edit->text(), "abcdあxy");
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.front().front().value<Refusal>(), Refusal::kTooLong);
    QCoreApplication::processEvents();
    QCOMPARE(refused.size(), 1);
}

QTEST_MAIN(FieldTextTest)
#include "field_text_test.moc"
