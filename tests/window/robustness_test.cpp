// Bad input and heavy use: huge pastes, control characters, characters the
// code page lacks, long runs of Generate, and a clipboard owned by another program.
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

#include "Main.h"
#include "field_text.h"
#include "kelvaro/image_pwd.h"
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
    void thousandGeneratesInARow();
    void copyTakesTheClipboardFromAnotherProgram();
};

void RobustnessTest::hugePasteKeepsEveryLimit_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("limit");  // bytes; 0 for a read-only field that takes no paste
    QTest::newRow("Keyword1") << "edtKey1" << 32;
    QTest::newRow("Keyword2") << "edtKey2" << 8;
    QTest::newRow("length") << "edtLen" << 2;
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

    // A paste stops at the first character the code page lacks.
    paste(key1, QStringLiteral("ok√é😀more"));
    QCOMPARE(key1->text(), QStringLiteral("ok√"));  // √ has a code (81 E3), é has none
    edit("edtKey2")->setText(QStringLiteral("5"));
    paste(edit("edtKey2"), QStringLiteral("😀12"));
    QCOMPARE(edit("edtKey2")->text(), QStringLiteral("5"));  // nothing of it fits: the field stays as it was
    // A text copied with its line's end keeps its first line only.
    paste(key1, QStringLiteral("secret\n"));
    QCOMPARE(key1->text(), QStringLiteral("secret"));
    paste(edit("edtKey2"), QStringLiteral("12\r\n34"));
    QCOMPARE(edit("edtKey2")->text(), QStringLiteral("12"));
    // A NUL, which a field would show as a blank, ends a pasted text the same way.
    paste(key1, QString("ab") + QChar(0) + "cd");
    QCOMPARE(key1->text(), QStringLiteral("ab"));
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
