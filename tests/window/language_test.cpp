// The window in the user's language: the hints and screen-reader
// descriptions are the Japanese texts of the window's layout file, or their
// English from the window's catalogue. Captions, places and sizes are the
// same in every language. Which language a locale setting gives is a table
// of its own (language_rule_test); this test opens the window once per
// language.
//
// Run once per language, under a locale built for the run
// (tests/with-locale.sh); KELVARO_EXPECT_LANGUAGE says which: ja or en.
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QTranslator>
#include <QXmlStreamReader>

#include "Main.h"
#include "language.h"
#include "window_sources.h"
#include "window_test.h"

using namespace kelvaro;
using kelvaro::testing::Child;
using kelvaro::testing::LayoutHintOrFrame;
using kelvaro::testing::TextOf;

namespace {

// Generous: only a failing test waits this long.
constexpr int kShowMs = 20'000;

bool ExpectEnglish() { return qgetenv("KELVARO_EXPECT_LANGUAGE") == "en"; }

QByteArray SourceFile(const char* relative) {
    QFile file(QStringLiteral(KELVARO_SOURCE_DIR "/") + QLatin1String(relative));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

// The English of each Japanese text, from the window's catalogue.
const QHash<QString, QString>& Catalogue() {
    static const QHash<QString, QString> english = [] {
        QHash<QString, QString> texts;
        QXmlStreamReader ts(SourceFile("window/translations/kelvaro_en.ts"));
        QString source;
        while (ts.readNextStartElement() || !ts.atEnd()) {
            if (!ts.isStartElement())
                continue;
            if (ts.name() == QLatin1String("source"))
                source = ts.readElementText();
            else if (ts.name() == QLatin1String("translation"))
                texts.insert(source, ts.readElementText());
        }
        return texts;
    }();
    return english;
}

// A Japanese text in the language the test expects.
QString InLanguage(const QString& japanese) {
    if (!ExpectEnglish())
        return japanese;
    const QString english = Catalogue().value(japanese);
    if (english.isEmpty())
        qFatal("no English for %s in the catalogue", qPrintable(japanese));
    return english;
}

// What a screen reader reads as the control's description.
QString Description(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(QAccessible::Description) : QString();
}

// Every named control's class, caption, place and size and accessible name.
QStringList Layout(const QWidget& window) {
    QStringList rows;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QRect g = w->geometry();
        rows << QStringLiteral("%1 %2 '%3' %4,%5 %6x%7 '%8'")
                    .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()), TextOf(w))
                    .arg(g.x())
                    .arg(g.y())
                    .arg(g.width())
                    .arg(g.height())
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

    void chosenLanguage();
    void hintsAndDescriptions_data();
    void hintsAndDescriptions();
    void hintShownInTheLanguage();
    void captionsPlacesAndSizesStay();
    void refusedCharacterIsSignalled();
    void pasteCutIsSignalled_data();
    void pasteCutIsSignalled();
};

// The environment this test runs in asks for the expected language.
void LanguageTest::chosenLanguage() { QCOMPARE(EnvironmentUiLanguage() == UiLanguage::kEnglish, ExpectEnglish()); }

void LanguageTest::hintsAndDescriptions_data() {
    QTest::addColumn<QString>("expected");
    for (const char* control :
         {"Label7", "btnEnd", "edtKey1", "edtKey2", "Label6", "edtImgPwd", "btnImagePwd", "btnCopyImgPwd",
          "edtRandomPwd", "btnRandomPwd", "btnCopyRandomPwd", "GroupBox1", "chkUpperCase", "chkLowerCase", "chkNumber",
          "GroupBox2", "edtLen", "Label4", "chkToolTip"})
        QTest::newRow(control) << InLanguage(LayoutHintOrFrame(QString::fromLatin1(control)));
}

void LanguageTest::hintsAndDescriptions() {
    QFETCH(QString, expected);
    QWidget* control = c(QTest::currentDataTag());
    QCOMPARE(Description(control), expected);
    // edtLen has no hint of its own: it shows its frame's.
    if (!control->toolTip().isEmpty() || qstrcmp(QTest::currentDataTag(), "edtLen") != 0)
        QCOMPARE(control->toolTip(), expected);
}

// As the user meets it: the pointer rests on a control and its hint shows.
void LanguageTest::hintShownInTheLanguage() {
    const QString showHint = InLanguage(LayoutHintOrFrame(QStringLiteral("chkToolTip")));
    const QString anyText = InLanguage(LayoutHintOrFrame(QStringLiteral("edtKey1")));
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
    for (QTranslator* catalogue : catalogues)
        QCoreApplication::removeTranslator(catalogue);
    {
        const auto untranslated = kelvaro::testing::OpenForm(engine);
        QVERIFY(untranslated);
        QCOMPARE(Layout(*untranslated), shown);
        QCOMPARE(Child<QWidget>(*untranslated, "edtKey1")->toolTip(), LayoutHintOrFrame(QStringLiteral("edtKey1")));
    }
    for (QTranslator* catalogue : catalogues)
        QCoreApplication::installTranslator(catalogue);
}

namespace {

QLabel* RefusalTip(const QWidget& window) { return Child<QLabel>(window, "refusalTip"); }

// Every named control's place and size, and whether it is shown.
QStringList Places(const QWidget& window) {
    QStringList rows;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || w->isWindow())
            continue;
        const QRect g = w->geometry();
        rows << QStringLiteral("%1 %2,%3 %4x%5 %6")
                    .arg(w->objectName())
                    .arg(g.x())
                    .arg(g.y())
                    .arg(g.width())
                    .arg(g.height())
                    .arg(w->isVisible());
    }
    rows.sort();
    return rows;
}

// The sign sits under the field, in a tool tip window of its own: the
// window's own size and its controls' places do not change, and no modal box
// appears.
void CheckNoLayoutChange(const QWidget& window, const QStringList& layoutBefore) {
    QCOMPARE(window.size(), kelvaro::testing::DesignClientSize());
    QCOMPARE(Places(window), layoutBefore);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(RefusalTip(window)->isWindow());
}

}  // namespace

// A character code page 932 lacks, typed into Keyword1: the field stays as it
// was and the tip says why, with the hints switched off and on; the next key
// removes it.
void LanguageTest::refusedCharacterIsSignalled() {
    const QString why =
        InLanguage(QStringLiteral("この文字は入力できません：シフトJIS（コードページ932）にない文字です"));
    auto* key1 = Child<QLineEdit>(*form, "edtKey1");
    const QStringList layoutBefore = Places(*form);
    for (const bool hints : {false, true}) {
        if (form->hintsOn() != hints)
            Child<QCheckBox>(*form, "chkToolTip")->click();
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
    QTest::addColumn<QString>("why");
    const QString tooLong =
        InLanguage(
            QStringLiteral("この欄には%1バイトまで入力できます（全角文字は2バイト）：超えた分は入力されていません"))
            .arg(32);
    const QString noCode =
        InLanguage(QStringLiteral("この文字は入力できません：シフトJIS（コードページ932）にない文字です"));
    // The 33rd byte is where Keyword1's 32 bytes end.
    QTest::newRow("33 single-byte") << QStringLiteral("0123456789abcdefghijklmnopqrstuvw")
                                    << QStringLiteral("0123456789abcdefghijklmnopqrstuv") << tooLong;
    QTest::newRow("longer") << QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz")
                            << QStringLiteral("0123456789abcdefghijklmnopqrstuv") << tooLong;
    // A double-byte character whose second byte would be the 33rd is left out whole.
    QTest::newRow("double-byte across the limit")
        << QString(31, u'x') + QStringLiteral("あい") << QString(31, u'x') << tooLong;
    QTest::newRow("second line") << QStringLiteral("abc\ndef") << QStringLiteral("abc")
                                 << InLanguage(QStringLiteral("1行だけ入力できます：改行から後は入力されていません"));
    // A character without a code is left out, as typing it would be, and named.
    QTest::newRow("character without a code")
        << QStringLiteral("caf\u00e9 au lait") << QStringLiteral("caf au lait")
        << InLanguage(QStringLiteral("シフトJIS（コードページ932）にない文字は入力されていません：%1"))
               .arg(QStringLiteral("\u00e9"));
    QTest::newRow("only a character without a code") << QStringLiteral("\u00e9") << QString() << noCode;
}

void LanguageTest::pasteCutIsSignalled() {
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QFETCH(QString, why);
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
