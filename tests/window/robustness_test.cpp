// Bad input and heavy use: huge pastes, control characters, characters the
// code page lacks, long runs of Generate, and a clipboard owned by another program.
#include <QClipboard>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include "Main.h"
#include "field_text.h"
#include "json_rows.h"
#include "kelvaro/image_pwd.h"
#include "refusal_tip.h"
#include "window_test.h"

using namespace kelvaro;

class RobustnessTest : public QObject {
    Q_OBJECT
    PwdEngine engine;
    std::unique_ptr<TForm1> form;

    QLineEdit* edit(const char* name) const { return kelvaro::testing::Child<QLineEdit>(*form, name); }

    void paste(QLineEdit* field, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }

private slots:
    void init() {
        form = kelvaro::testing::OpenForm(engine);
        QVERIFY(form);
    }
    void cleanup() { form.reset(); }

    void hugePasteKeepsEveryLimit_data();
    void hugePasteKeepsEveryLimit();
    void controlAndForeignCharacters();
    void pasteMeansTyping_data();
    void pasteMeansTyping();
    void thousandGeneratesInARow();
    void copyTakesTheClipboardFromAnotherProgram();
};

void RobustnessTest::hugePasteKeepsEveryLimit_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("limit");  // bytes; 0 for a read-only field that takes no paste
    // The field table's limits.
    QTest::newRow("Keyword1") << "edtKey1" << static_cast<int>(kelvaro::kKeyword1MaxBytes);
    QTest::newRow("Keyword2") << "edtKey2" << static_cast<int>(kelvaro::kKeyword2MaxBytes);
    QTest::newRow("length") << "edtLen" << static_cast<int>(kelvaro::kLengthMaxBytes);
    QTest::newRow("image password") << "edtImgPwd" << 0;
    QTest::newRow("random password") << "edtRandomPwd" << 0;
}

void RobustnessTest::hugePasteKeepsEveryLimit() {
    QFETCH(QString, field);
    QFETCH(int, limit);
    if (field == "edtRandomPwd")
        kelvaro::testing::Child<QTabWidget>(*form, "PageControl1")->setCurrentIndex(1);
    QLineEdit* target = edit(qPrintable(field));
    const QString megabyte = QString("あ1").repeated(1 << 19);  // 1 Mi characters, 1.5 MiB in code page 932
    paste(target, megabyte);
    const std::string bytes = FieldTextBytes(*target);
    if (limit == 0) {
        QVERIFY(bytes.empty());
    } else {
        QVERIFY(static_cast<int>(bytes.size()) <= limit);
        QVERIFY(megabyte.startsWith(target->text()));  // what fits, cut at a character boundary
        QVERIFY(static_cast<int>(bytes.size()) >= limit - 1);
    }
    // The window still works afterwards.
    kelvaro::testing::Child<QPushButton>(*form, "btnImagePwd")->click();
    QVERIFY(!edit("edtImgPwd")->text().isEmpty());
}

void RobustnessTest::controlAndForeignCharacters() {
    // Control characters have single-byte codes and reach the engine as they are.
    QLineEdit* key1 = edit("edtKey1");
    const QString controls = QString::fromLatin1(
        "a\tb\x01"
        "c\x7f");
    key1->setText(controls);
    QCOMPARE(FieldTextBytes(*key1), std::string("a\tb\x01"
                                                "c\x7f"));
    kelvaro::testing::Child<QPushButton>(*form, "btnImagePwd")->click();
    PwdEngine reference;
    QCOMPARE(edit("edtImgPwd")->text().toStdString(), MakeImagePwd(reference, {},
                                                                   "a\tb\x01"
                                                                   "c\x7f",
                                                                   "0")
                                                          .password);

    // A paste leaves out the characters the code page lacks, as typing them would.
    paste(key1, QStringLiteral("ok√é😀more"));
    QCOMPARE(key1->text(), QStringLiteral("ok√more"));  // √ has a code (81 E3), é has none
    edit("edtKey2")->setText(QStringLiteral("5"));
    paste(edit("edtKey2"), QStringLiteral("😀12"));
    QCOMPARE(edit("edtKey2")->text(), QStringLiteral("12"));
    paste(edit("edtKey2"), QStringLiteral("😀"));
    QCOMPARE(edit("edtKey2")->text(), QStringLiteral("12"));  // nothing of it fits: the field stays as it was
    // A text copied with its line's end keeps its first line only.
    paste(key1, QStringLiteral("secret\n"));
    QCOMPARE(key1->text(), QStringLiteral("secret"));
    paste(edit("edtKey2"), QStringLiteral("12\r\n34"));
    QCOMPARE(edit("edtKey2")->text(), QStringLiteral("12"));
    // A NUL, which a field would show as a blank, ends a pasted text the same way.
    paste(key1, QString("ab") + QChar(0) + "cd");
    QCOMPARE(key1->text(), QStringLiteral("ab"));
}

// The paste table, which the page's test reads too.
static QJsonArray PasteCases() { return kelvaro::testing::JsonRows("paste_cases.json"); }

void RobustnessTest::pasteMeansTyping_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("tip");
    for (const QJsonValue value : PasteCases()) {
        const QJsonArray row = value.toArray();
        QStringList tip;
        for (const QJsonValue line : row[6].toArray())
            tip << line.toString();
        QTest::newRow(qPrintable(row[0].toString())) << row[1].toString() << row[2].toString() << row[3].toInt()
                                                     << row[4].toString() << row[5].toString() << tip;
    }
}

// A paste gives the field what typing the same characters one by one gives,
// and the refusal tip names what was left out.
void RobustnessTest::pasteMeansTyping() {
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(QStringList, tip);
    QLineEdit* target = edit(qPrintable(field));
    auto* shown = kelvaro::testing::Child<QLabel>(*form, "refusalTip");
    const std::size_t maxBytes = qobject_cast<const ByteLimitValidator*>(target->validator())->maxBytes();
    QStringList lines;
    for (const QString& line : tip) {
        const QStringList words = line.split(' ');
        static const QHash<QString, Refusal> reasons = {{"noCode", Refusal::kNoCode},
                                                        {"tooLong", Refusal::kTooLong},
                                                        {"lineBreak", Refusal::kLineBreak},
                                                        {"nul", Refusal::kNul}};
        lines << (words[0] == "noCodeNamed"
                      ? RefusalTips::Text(LeftOut{1u << static_cast<unsigned>(Refusal::kNoCode), words.mid(1), true},
                                          maxBytes)
                      : RefusalTips::Text(reasons.value(words[0]), maxBytes));
    }
    const auto start = [&] {
        shown->hide();
        target->setText(before);
        target->setFocus();
        target->setCursorPosition(caret);
    };

    start();
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(target->text(), after);
    if (lines.isEmpty()) {
        QCoreApplication::processEvents();
        QVERIFY(!shown->isVisible());
    } else {
        QTRY_VERIFY(shown->isVisible());
        QCOMPARE(shown->text(), lines.join('\n'));
    }

    // The same characters typed one by one, up to the line break no key types.
    start();
    const qsizetype lineEnd = pasted.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    kelvaro::testing::TypeText(target, lineEnd < 0 ? pasted : pasted.left(lineEnd));
    QCOMPARE(target->text(), after);
}

void RobustnessTest::thousandGeneratesInARow() {
    edit("edtKey1")->setText(QStringLiteral("パスワード"));
    edit("edtKey2")->setText(QStringLiteral("777"));
    QWidget* focus = kelvaro::testing::Child<QWidget>(*form, "edtKey2");
    focus->setFocus();
    for (int i = 0; i < 1000; ++i)
        QTest::keyClick(focus, Qt::Key_Return);
    PwdEngine reference;
    QCOMPARE(edit("edtImgPwd")->text().toStdString(),
             MakeImagePwd(reference, {}, *ToCp932(QStringLiteral("パスワード")), "777").password);

    kelvaro::testing::Child<QTabWidget>(*form, "PageControl1")->setCurrentIndex(1);
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        kelvaro::testing::Child<QPushButton>(*form, "btnRandomPwd")->click();
        seen.insert(edit("edtRandomPwd")->text());
    }
    QVERIFY(seen.size() > 990);  // one continued sequence, not a reseed per press
    QVERIFY(!QApplication::overrideCursor());
}

void RobustnessTest::copyTakesTheClipboardFromAnotherProgram() {
    // xclip keeps serving the clipboard until another program takes it over.
    QProcess owner;
    owner.start("xclip", {"-selection", "clipboard", "-quiet"});
    QVERIFY(owner.waitForStarted());
    owner.write("held by xclip");
    owner.closeWriteChannel();
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("held by xclip"));

    kelvaro::testing::Child<QPushButton>(*form, "btnImagePwd")->click();
    kelvaro::testing::Child<QPushButton>(*form, "btnCopyImgPwd")->click();
    QVERIFY(owner.waitForFinished(5000));  // it lost the selection to us and quit
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("AAAAAAAA"));

    QProcess reader;
    reader.start("xclip", {"-o", "-selection", "clipboard"});
    QVERIFY(reader.waitForStarted());
    // The reader needs our event loop to answer its request.
    QTRY_VERIFY(reader.state() == QProcess::NotRunning);
    QCOMPARE(reader.readAllStandardOutput(), QByteArrayLiteral("AAAAAAAA"));
}

KELVARO_TEST_MAIN(RobustnessTest)
#include "robustness_test.moc"
