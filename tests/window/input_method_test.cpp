// Actions that read the fields while a real input method (ibus with its
// Japanese engine) still holds a composition: the composition is ended first,
// so that the password belongs to the text the field shows. Keys go through
// the X server (xdotool), as a user's do, so that ibus sees them.
// Run through with-ibus.sh; without it the test skips.
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

#include "Main.h"
#include "field_text.h"
#include "kelvaro/image_pwd.h"
#include "window_test.h"

using namespace kelvaro;
using kelvaro::testing::FocusName;

namespace {

// Runs xdotool to its end while the event loop goes on.
bool Xdotool(const QStringList& arguments) {
    QProcess client;
    client.start("xdotool", arguments);
    if (!client.waitForStarted())
        return false;
    return QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 20000) && client.exitCode() == 0;
}

// The composition a field shows: the preedit text of the last input method event it got.
class PreeditWatch : public QObject {
public:
    explicit PreeditWatch(QWidget* field) { field->installEventFilter(this); }
    QString preedit;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::InputMethod)
            preedit = static_cast<QInputMethodEvent*>(event)->preeditString();
        return false;
    }
};

}  // namespace

class InputMethodTest : public QObject {
    Q_OBJECT
    PwdEngine engine;
    std::unique_ptr<TForm1> form;

    QLineEdit* edit(const char* name) const { return kelvaro::testing::Child<QLineEdit>(*form, name); }

private slots:
    void initTestCase() {
        if (qgetenv("QT_IM_MODULE") != "ibus")
            QSKIP("needs ibus: run through tests/window/with-ibus.sh");
    }
    void init() {
        form = kelvaro::testing::OpenForm(engine);
        QVERIFY(form);
    }
    void cleanup() { form.reset(); }

    void actionsEndTheComposition_data();
    void actionsEndTheComposition();
};

void InputMethodTest::actionsEndTheComposition_data() {
    QTest::addColumn<QString>("keys");  // as xdotool names them
    QTest::addColumn<QString>("focusAfter");
    QTest::newRow("Alt+G") << "alt+g"
                           << "edtKey1";
    QTest::newRow("Alt+Shift+G") << "alt+shift+g"
                                 << "edtKey1";
    QTest::newRow("Alt+2") << "alt+2"
                           << "edtKey2";
    QTest::newRow("Alt+P") << "alt+p"
                           << "edtImgPwd";
    QTest::newRow("Ctrl+Tab") << "ctrl+Tab"
                              << "edtRandomPwd";
}

// Keyword2 "7"; Keyword1 holds さ, and "kaki" typed after it stays composed
// as かき when the keys of the row are pressed.
void InputMethodTest::actionsEndTheComposition() {
    QFETCH(QString, keys);
    QFETCH(QString, focusAfter);
    QLineEdit* key1 = edit("edtKey1");
    edit("edtKey2")->setText("7");
    key1->setFocus();
    QTRY_COMPARE(FocusName(), QStringLiteral("edtKey1"));
    PreeditWatch watch(key1);

    key1->setText(QStringLiteral("さ"));  // committed before, as "sa" and Enter would

    // The input method takes the keys once its input context is up; until
    // then, or if a key went astray on a loaded machine, the field shows
    // something else than さ composing かき: the composition is dropped
    // (Escape), the field set back, and "kaki" typed again.
    QElapsedTimer clock;
    clock.start();
    const auto composing = [&] {
        return watch.preedit == QStringLiteral("かき") && key1->text() == QStringLiteral("さ");
    };
    for (;;) {
        QVERIFY(Xdotool({"type", "kaki"}));
        if (QTest::qWaitFor([&] { return composing() || key1->text() != QStringLiteral("さ"); }, 5000) && composing())
            break;
        QVERIFY2(clock.elapsed() < 60000,
                 qPrintable("composing \"" + watch.preedit + "\", Keyword1 \"" + key1->text() + "\""));
        QVERIFY(Xdotool({"key", "Escape"}));
        (void)QTest::qWaitFor([&] { return watch.preedit.isEmpty(); }, 5000);
        key1->setText(QStringLiteral("さ"));
        edit("edtImgPwd")->clear();
    }
    QVERIFY(edit("edtImgPwd")->text().isEmpty());

    QVERIFY(Xdotool({"key", keys}));
    QTRY_COMPARE(FocusName(), focusAfter);
    if (keys.endsWith("+g")) {
        // The password of さかき, not the one of さ.
        QTRY_VERIFY(!edit("edtImgPwd")->text().isEmpty());
        PwdEngine reference;
        const std::string expected = MakeImagePwd(reference, {}, *ToCp932(QStringLiteral("さかき")), "7").password;
        QCOMPARE(edit("edtImgPwd")->text(), QString::fromStdString(expected));
    }
    QCOMPARE(key1->text(), QStringLiteral("さかき"));
    QVERIFY(watch.preedit.isEmpty());
}

KELVARO_TEST_MAIN(InputMethodTest)
#include "input_method_test.moc"
