// The window in the user's language: under a Japanese locale and under C the
// hints and screen-reader descriptions are the Japanese texts the window was
// written with; under any other locale they are English. Captions, places
// and sizes are the same in every language.
//
// Run once per locale (tests/with-locale.sh); KELVARO_EXPECT_LANGUAGE says
// which language that locale must give: ja or en.
#include <QAccessible>
#include <QClipboard>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QTranslator>

#include "Main.h"
#include "language.h"
#include "window_test.h"

using namespace kelvaro;
using kelvaro::testing::Child;

namespace {

// Generous: only a failing test waits this long.
constexpr int kShowMs = 20'000;

bool ExpectEnglish() { return qgetenv("KELVARO_EXPECT_LANGUAGE") == "en"; }

// What a screen reader reads as the control's description.
QString Description(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(QAccessible::Description) : QString();
}

QString TextOf(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    return {};
}

// Every named control's class, caption, place and size and accessible name.
QStringList Layout(const QWidget& window) {
    QStringList rows;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        const QRect g = w->geometry();
        rows << QStringLiteral("%1 %2 '%3' %4,%5 %6x%7 '%8'")
                    .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()), TextOf(w))
                    .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                    .arg(w->accessibleName());
    }
    rows.sort();
    return rows;
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT
    PwdEngine engine;
    std::unique_ptr<TForm1> form;

    QWidget* c(const char* name) { return Child<QWidget>(*form, name); }

private slots:
    void init() {
        form = kelvaro::testing::OpenForm(engine);
        QVERIFY(form);
    }
    void cleanup() { form.reset(); }

    void rule_data();
    void rule();
    void chosenLanguage();
    void hintsAndDescriptions_data();
    void hintsAndDescriptions();
    void hintShownInTheLanguage();
    void captionsPlacesAndSizesStay();
    void refusedCharacterIsSignalled();
    void pasteCutIsSignalled_data();
    void pasteCutIsSignalled();
};

// The locale variables as gettext reads them: LC_ALL over LC_MESSAGES over
// LANG; C and POSIX keep the texts as written; LANGUAGE's preferences count
// except under C; a language without a catalogue gets English.
void LanguageTest::rule_data() {
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("english");
    const auto row = [](const char* name, const char* lcAll, const char* lcMessages, const char* lang,
                        const char* language, bool english) {
        QTest::newRow(name) << lcAll << lcMessages << lang << language << english;
    };
    row("nothing set", "", "", "", "", false);
    row("C", "", "", "C", "", false);
    row("POSIX", "", "", "POSIX", "", false);
    row("C.UTF-8", "", "", "C.UTF-8", "", false);
    row("ja_JP.UTF-8", "", "", "ja_JP.UTF-8", "", false);
    row("ja_JP.eucJP", "", "", "ja_JP.eucJP", "", false);
    row("ja", "", "", "ja", "", false);
    row("en_US.UTF-8", "", "", "en_US.UTF-8", "", true);
    row("en_GB", "", "", "en_GB", "", true);
    row("de_DE.UTF-8", "", "", "de_DE.UTF-8", "", true);
    row("fr_FR@euro", "", "", "fr_FR@euro", "", true);
    row("zh_CN.UTF-8", "", "", "zh_CN.UTF-8", "", true);
    row("LC_ALL over LANG", "de_DE.UTF-8", "", "ja_JP.UTF-8", "", true);
    row("LC_ALL=C over LANG", "C", "", "en_US.UTF-8", "", false);
    row("LC_MESSAGES over LANG", "", "ja_JP.UTF-8", "en_US.UTF-8", "", false);
    row("LC_ALL over LC_MESSAGES", "en_US.UTF-8", "ja_JP.UTF-8", "", "", true);
    row("LANGUAGE over the locale", "", "", "en_US.UTF-8", "ja:en", false);
    row("LANGUAGE: first known wins", "", "", "ja_JP.UTF-8", "de:fr:en_GB:ja", true);
    row("LANGUAGE: none known", "", "", "ja_JP.UTF-8", "de:fr", true);
    row("LANGUAGE: empty entries", "", "", "de_DE.UTF-8", "::ja_JP", false);
    row("LANGUAGE ignored under C", "", "", "C", "en", false);
}

void LanguageTest::rule() {
    QFETCH(QString, lcAll);
    QFETCH(QString, lcMessages);
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QFETCH(bool, english);
    const UiLanguage chosen = ChooseUiLanguage(lcAll.toStdString(), lcMessages.toStdString(), lang.toStdString(),
                                               language.toStdString());
    QCOMPARE(chosen == UiLanguage::kEnglish, english);
}

// The environment this test runs in asks for the expected language.
void LanguageTest::chosenLanguage() {
    QCOMPARE(EnvironmentUiLanguage() == UiLanguage::kEnglish, ExpectEnglish());
}

void LanguageTest::hintsAndDescriptions_data() {
    QTest::addColumn<QString>("japanese");
    QTest::addColumn<QString>("english");
    // A control without a hint of its own is described by its frame's.
    const auto row = [](const char* name, const char* japanese, const char* english) {
        QTest::newRow(name) << QString::fromUtf8(japanese) << QString::fromUtf8(english);
    };
    row("Label7", "パスワード生成ツール", "Password generator");
    row("btnEnd", "終了", "Quit Kelvaro");
    row("edtKey1", "任意の文字列を入力してください", "Enter any text");
    row("edtKey2", "任意の数字を入力してください", "Enter any number");
    row("Label6", "この範囲で指定してください", "Enter a value in this range");
    row("edtImgPwd", "生成されたパスワードが表示されます", "The generated password appears here");
    row("btnImagePwd", "Key1とKey2を元にパスワードを生成します", "Make a password from Keyword1 and Keyword2");
    row("btnCopyImgPwd", "パスワードをクリップボードにコピーします", "Copy the password to the clipboard");
    row("edtRandomPwd", "生成されたパスワードが表示されます", "The generated password appears here");
    row("btnRandomPwd", "ランダムにパスワードを生成します", "Make a random password");
    row("btnCopyRandomPwd", "パスワードをクリップボードにコピーします", "Copy the password to the clipboard");
    row("GroupBox1", "パスワードに使用可能な文字", "Characters a password may contain");
    row("chkUpperCase", "英大文字", "Upper-case letters");
    row("chkLowerCase", "英小文字", "Lower-case letters");
    row("chkNumber", "数字", "Digits");
    row("GroupBox2", "生成されるパスワードの文字数", "Number of characters in the password");
    row("edtLen", "生成されるパスワードの文字数", "Number of characters in the password");
    row("Label4", "この範囲で指定してください", "Enter a value in this range");
    row("chkToolTip", "各部のヒントを表示する", "Show a hint for each part of the window");
}

void LanguageTest::hintsAndDescriptions() {
    QFETCH(QString, japanese);
    QFETCH(QString, english);
    const QString expected = ExpectEnglish() ? english : japanese;
    QWidget* control = c(QTest::currentDataTag());
    QCOMPARE(Description(control), expected);
    // edtLen has no hint of its own: it shows its frame's.
    if (!control->toolTip().isEmpty() || qstrcmp(QTest::currentDataTag(), "edtLen") != 0)
        QCOMPARE(control->toolTip(), expected);
}

// As the user meets it: the pointer rests on a control and its hint shows.
void LanguageTest::hintShownInTheLanguage() {
    const QString showHint = ExpectEnglish() ? QStringLiteral("Show a hint for each part of the window")
                                             : QStringLiteral("各部のヒントを表示する");
    const QString anyText =
        ExpectEnglish() ? QStringLiteral("Enter any text") : QStringLiteral("任意の文字列を入力してください");
    QToolTip::hideText();
    QTest::mouseMove(c("chkToolTip"), QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kShowMs);
    QCOMPARE(QToolTip::text(), showHint);

    QTest::mouseClick(Child<QCheckBox>(*form, "chkToolTip"), Qt::LeftButton);
    QVERIFY(form->hintsOn());
    QToolTip::hideText();
    QTest::mouseMove(c("edtKey1"), QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible() && QToolTip::text() == anyText, kShowMs);
}

// The same form built without any catalogue has the same captions, places,
// sizes and names: only hints and descriptions change with the language.
void LanguageTest::captionsPlacesAndSizesStay() {
    const QStringList shown = Layout(*form);
    const QList<QTranslator*> catalogues = qApp->findChildren<QTranslator*>();
    QCOMPARE(catalogues.isEmpty(), !ExpectEnglish());
    for (QTranslator* catalogue : catalogues) QCoreApplication::removeTranslator(catalogue);
    {
        const auto untranslated = kelvaro::testing::OpenForm(engine);
        QVERIFY(untranslated);
        QCOMPARE(Layout(*untranslated), shown);
        QCOMPARE(Child<QWidget>(*untranslated, "edtKey1")->toolTip(), QStringLiteral("任意の文字列を入力してください"));
    }
    for (QTranslator* catalogue : catalogues) QCoreApplication::installTranslator(catalogue);
}

namespace {

QLabel* RefusalTip(const QWidget& window) { return Child<QLabel>(window, "refusalTip"); }

// Every named control's place and size, and whether it is shown.
QStringList Places(const QWidget& window) {
    QStringList rows;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || w->isWindow()) continue;
        const QRect g = w->geometry();
        rows << QStringLiteral("%1 %2,%3 %4x%5 %6")
                    .arg(w->objectName()).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                    .arg(w->isVisible());
    }
    rows.sort();
    return rows;
}

// The sign sits under the field, in a tool tip window of its own: the
// window's own size and its controls' places do not change, and no modal box
// appears.
void CheckNoLayoutChange(const QWidget& window, const QStringList& layoutBefore) {
    QCOMPARE(window.size(), QSize(442, 249));
    QCOMPARE(Places(window), layoutBefore);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(RefusalTip(window)->isWindow());
}

}  // namespace

// A character code page 932 lacks, typed into Keyword1: the field stays as it
// was and the tip says why, with the hints switched off and on; the next key
// removes it.
void LanguageTest::refusedCharacterIsSignalled() {
    const QString why = ExpectEnglish()
                            ? QStringLiteral("This character can’t be entered: Shift-JIS (code page 932) has no code for it")
                            : QStringLiteral("この文字は入力できません：シフトJIS（コードページ932）にない文字です");
    auto* key1 = Child<QLineEdit>(*form, "edtKey1");
    const QStringList layoutBefore = Places(*form);
    for (const bool hints : {false, true}) {
        if (form->hintsOn() != hints) Child<QCheckBox>(*form, "chkToolTip")->click();
        QCOMPARE(form->hintsOn(), hints);
        key1->setFocus();
        key1->clear();
        kelvaro::testing::TypeText(key1, QStringLiteral("ab"));
        QVERIFY(!RefusalTip(*form)->isVisible());
        kelvaro::testing::TypeText(key1, QStringLiteral("é"));
        QTRY_VERIFY_WITH_TIMEOUT(RefusalTip(*form)->isVisible(), kShowMs);
        QCOMPARE(RefusalTip(*form)->text(), why);
        QCOMPARE(key1->text(), QStringLiteral("ab"));
        // Under the field.
        QVERIFY(RefusalTip(*form)->geometry().top() >= key1->mapToGlobal(QPoint(0, key1->height())).y());
        CheckNoLayoutChange(*form, layoutBefore);

        kelvaro::testing::TypeText(key1, QStringLiteral("c"));
        QTRY_VERIFY_WITH_TIMEOUT(!RefusalTip(*form)->isVisible(), kShowMs);
        QCOMPARE(key1->text(), QStringLiteral("abc"));
    }
}

void LanguageTest::pasteCutIsSignalled_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("japanese");
    QTest::addColumn<QString>("english");
    const QString tooLongJa = QStringLiteral("この欄には32バイトまで入力できます（全角文字は2バイト）：超えた分は入力されていません");
    const QString tooLongEn =
        QStringLiteral("This field holds at most 32 bytes (a full-width character counts as two): the rest was left out");
    // The 33rd byte is where Keyword1's 32 bytes end.
    QTest::newRow("33 single-byte") << QStringLiteral("0123456789abcdefghijklmnopqrstuvw")
                                    << QStringLiteral("0123456789abcdefghijklmnopqrstuv") << tooLongJa << tooLongEn;
    QTest::newRow("longer") << QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz")
                            << QStringLiteral("0123456789abcdefghijklmnopqrstuv") << tooLongJa << tooLongEn;
    // A double-byte character whose second byte would be the 33rd is left out whole.
    QTest::newRow("double-byte across the limit") << QString(31, u'x') + QStringLiteral("あい") << QString(31, u'x')
                                                  << tooLongJa << tooLongEn;
    QTest::newRow("second line") << QStringLiteral("abc\ndef") << QStringLiteral("abc")
                                 << QStringLiteral("1行だけ入力できます：改行から後は入力されていません")
                                 << QStringLiteral("This field holds one line: everything from the line break on was left out");
    QTest::newRow("character without a code") << QStringLiteral("caf\u00e9 au lait") << QStringLiteral("caf")
                                              << QStringLiteral("この文字は入力できません：シフトJIS（コードページ932）にない文字です")
                                              << QStringLiteral("This character can’t be entered: Shift-JIS (code page 932) has no code for it");
}

void LanguageTest::pasteCutIsSignalled() {
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QFETCH(QString, japanese);
    QFETCH(QString, english);
    const QString why = ExpectEnglish() ? english : japanese;
    auto* key1 = Child<QLineEdit>(*form, "edtKey1");
    const QStringList layoutBefore = Places(*form);
    QGuiApplication::clipboard()->setText(pasted);
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->text() == pasted, kShowMs);
    key1->setFocus();
    QTest::keyClick(key1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(key1->text(), kept);
    QTRY_VERIFY_WITH_TIMEOUT(RefusalTip(*form)->isVisible(), kShowMs);
    QCOMPARE(RefusalTip(*form)->text(), why);
    CheckNoLayoutChange(*form, layoutBefore);
    QTest::keyClick(key1, Qt::Key_End);
    QTRY_VERIFY_WITH_TIMEOUT(!RefusalTip(*form)->isVisible(), kShowMs);

    // A paste that fits whole shows nothing.
    key1->clear();
    QGuiApplication::clipboard()->setText(kept);
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->text() == kept, kShowMs);
    QTest::keyClick(key1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(key1->text(), kept);
    QCoreApplication::processEvents();
    QVERIFY(!RefusalTip(*form)->isVisible());
}

KELVARO_TEST_MAIN(LanguageTest)

#include "language_test.moc"
