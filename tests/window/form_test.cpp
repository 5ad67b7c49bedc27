// The main window as laid out: every control, its place, texts and first state.
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>

#include "Main.h"
#include "kelvaro-16.xpm"
#include "kelvaro-32.xpm"
#include "window_sources.h"
#include "window_test.h"

using namespace kelvaro;
using kelvaro::testing::Child;
using kelvaro::testing::DesignClientSize;
using kelvaro::testing::DesignControl;
using kelvaro::testing::DesignControls;
using kelvaro::testing::FocusName;
using kelvaro::testing::TextOf;

namespace {

// The named control that holds `widget`, passing over Qt's inner parts of a tabbed control.
QString DesignParent(const QWidget* widget) {
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            return p->objectName();
    }
    return {};
}

// Types `count` copies of `text` into the field and returns what it kept.
QString TypeInto(QLineEdit* field, const QString& text, int count) {
    field->clear();
    field->setFocus();
    for (int i = 0; i < count; ++i)
        kelvaro::testing::TypeText(field, text);
    return field->text();
}

}  // namespace

class FormTest : public QObject {
    Q_OBJECT
    PwdEngine engine;
    std::unique_ptr<TForm1> form;

private slots:
    void init() {
        form = kelvaro::testing::OpenForm(engine);
        QVERIFY(form);
    }
    void cleanup() { form.reset(); }

    void controls_data();
    void controls();
    void everyControlInTheTable();
    void window();
    void initialState();
    void tabStripFocusCue_data();
    void tabStripFocusCue();
    void fonts();
    void byteLimits_data();
    void byteLimits();
    void buddies();
    void icon_data();
    void icon();
    void density();
    void errorBoxText_data();
    void errorBoxText();
    void failureInHandlerShowsBoxAndWindowGoesOn();
};

void FormTest::controls_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    // The design's table of controls, with the window's exact texts.
    for (const DesignControl& row : DesignControls())
        QTest::newRow(qPrintable(row.name)) << row.className << row.parent << row.geometry << row.text << row.hint;
}

void FormTest::controls() {
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    if (name == form->objectName()) {
        QCOMPARE(form->metaObject()->superClass()->className(), className.toLatin1());
        QCOMPARE(form->size(), geometry.size());
        QCOMPARE(form->windowTitle(), text);
        return;
    }
    // The pages of the right control and the hidden left page get their places when shown.
    Child<QTabWidget>(*form, "PageControl1")->setCurrentIndex(parent == "TabSheet2" ? 1 : 0);
    const QWidget* control = Child<QWidget>(*form, QTest::currentDataTag());
    QCOMPARE(control->metaObject()->className(), className.toLatin1());
    QCOMPARE(DesignParent(control), parent);
    QCOMPARE(control->toolTip(), hint);
    if (!geometry.isValid()) {
        // A page: its tab's caption.
        const auto* pages = Child<QTabWidget>(*form, parent.toLatin1().constData());
        QCOMPARE(pages->tabText(pages->indexOf(const_cast<QWidget*>(control))), text);
        return;
    }
    QCOMPARE(control->pos(), geometry.topLeft());
    QCOMPARE(control->height(), geometry.height());
    if (qobject_cast<const QLabel*>(control) || qobject_cast<const QCheckBox*>(control)) {
        // Grown where the font needs it, so that no text is cut off.
        QVERIFY(control->width() >= geometry.width());
        QVERIFY(control->width() >= control->sizeHint().width());
    } else {
        QCOMPARE(control->width(), geometry.width());
    }
    QCOMPARE(TextOf(control), text);
}

// The table names every control the window has, and no other.
void FormTest::everyControlInTheTable() {
    QStringList table, window{form->objectName()};
    for (const DesignControl& row : DesignControls())
        table << row.name;
    // Not counted: Qt's inner parts of a tabbed control, and the windows of
    // the window's own (the refusal tip).
    for (const QWidget* widget : form->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && !widget->isWindow() &&
            !qobject_cast<const QTabBar*>(widget->parentWidget()))
            window << name;
    }
    table.sort();
    window.sort();
    QCOMPARE(window, table);
}

void FormTest::window() {
    QCOMPARE(form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Kelvaro"));
    QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Kelvaro"));
    // The desktop entry the window belongs to, for the desktop to find its name and icon.
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.kelvaro.kelvaro"));
    QCOMPARE(form->size(), DesignClientSize());
    QCOMPARE(form->minimumSize(), DesignClientSize());
    QCOMPARE(form->maximumSize(), DesignClientSize());
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // At a fractional screen ratio the place is rounded to whole screen pixels.
    const QPoint place = form->frameGeometry().topLeft();
    QVERIFY2((place - QPoint(192, 107)).manhattanLength() <= (form->devicePixelRatio() == 1.0 ? 0 : 1),
             qPrintable(QStringLiteral("%1,%2").arg(place.x()).arg(place.y())));
    QCOMPARE(form->palette().color(QPalette::Window), form->palette().color(QPalette::Button));
    for (const char* name : {"edtImgPwd", "edtRandomPwd"}) {
        const QLineEdit* field = Child<QLineEdit>(*form, name);
        QVERIFY(field->isReadOnly());
        QCOMPARE(field->palette().color(QPalette::Base), form->palette().color(QPalette::Button));
    }
    QVERIFY(!form->windowIcon().isNull());
    const QPixmap image = Child<QLabel>(*form, "Image1")->pixmap();
    QCOMPARE(image.size(), QSize(32, 32));
    QVERIFY(!QApplication::windowIcon().pixmap(16, 16).isNull());
    QVERIFY(!Child<QLabel>(*form, "Label9")->text().isEmpty());
}

void FormTest::initialState() {
    QCOMPARE(Child<QTabWidget>(*form, "PageControl1")->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
    QCOMPARE(Child<QTabWidget>(*form, "PageControl1")->tabText(0), QStringLiteral("Mode 1"));
    QCOMPARE(Child<QTabWidget>(*form, "PageControl1")->tabText(1), QStringLiteral("Mode 2"));
    QCOMPARE(Child<QTabWidget>(*form, "PageControl2")->count(), 1);
    QCOMPARE(Child<QTabWidget>(*form, "PageControl2")->tabText(0), QStringLiteral("Settings"));
    for (const char* name : {"chkUpperCase", "chkLowerCase", "chkNumber"})
        QVERIFY(Child<QCheckBox>(*form, name)->isChecked());
    QVERIFY(!Child<QCheckBox>(*form, "chkToolTip")->isChecked());
    QVERIFY(!form->hintsOn());
    QCOMPARE(Child<QLineEdit>(*form, "edtLen")->text(), QStringLiteral("8"));
    for (const char* name : {"edtKey1", "edtKey2", "edtImgPwd", "edtRandomPwd"})
        QVERIFY(Child<QLineEdit>(*form, name)->text().isEmpty());
    QCOMPARE(FocusName(), QStringLiteral("PageControl1"));
}

// A focused tab strip shows it, however it got the focus: at start (given by
// the program), after a click on a tab and after the arrow keys moved to the
// other tab. The strip is drawn with the focus and again with the focus on a
// field; the difference must be plain to see (strong changes of lightness)
// and lie on the current tab.
void FormTest::tabStripFocusCue_data() {
    QTest::addColumn<QString>("strip");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("how");  // 0: as at start, 1: a click on the tab, 2: the Right arrow key
    QTest::newRow("Mode 1 at start") << "PageControl1" << 0 << 0;
    QTest::newRow("Mode 1 clicked") << "PageControl1" << 0 << 1;
    QTest::newRow("Mode 2 by the Right arrow") << "PageControl1" << 1 << 2;
    QTest::newRow("Settings clicked") << "PageControl2" << 0 << 1;
}

void FormTest::tabStripFocusCue() {
    QFETCH(QString, strip);
    QFETCH(int, tab);
    QFETCH(int, how);
    QTabBar* bar = Child<QTabWidget>(*form, strip.toLatin1().constData())->tabBar();
    auto* field = Child<QLineEdit>(*form, "edtKey1");
    if (how == 1) {
        field->setFocus();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    } else if (how == 2) {
        QTest::keyClick(bar, Qt::Key_Right);
    }
    QTRY_COMPARE(FocusName(), strip);
    QCOMPARE(bar->currentIndex(), tab);
    const QImage focused = bar->grab().toImage();

    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    const QImage unfocused = bar->grab().toImage();
    QCOMPARE(focused.size(), unfocused.size());

    const qreal scale = focused.devicePixelRatio();
    const QRect tabArea(bar->tabRect(tab).topLeft() * scale, bar->tabRect(tab).size() * scale);
    int strong = 0;
    QRect changed;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (std::abs(qGray(focused.pixel(x, y)) - qGray(unfocused.pixel(x, y))) < 96)
                continue;
            ++strong;
            changed |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY2(strong >= 20, qPrintable(QStringLiteral("%1 pixels show the focus").arg(strong)));
    QVERIFY2(tabArea.contains(changed), qPrintable(QStringLiteral("the cue lies outside the current tab")));
}

void FormTest::fonts() {
    const QFontInfo window(form->font());
    QCOMPARE(window.family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(window.pixelSize(), 12);
    QCOMPARE(QFontInfo(Child<QLineEdit>(*form, "edtKey2")->font()).family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(QFontInfo(Child<QLineEdit>(*form, "edtKey1")->font()).family(), QStringLiteral("IPAPGothic"));
    for (auto [name, size] : {std::pair{"Label7", 21}, {"Label8", 12}, {"Label9", 12}}) {
        const QFontInfo serif(Child<QLabel>(*form, name)->font());
        QCOMPARE(serif.family(), QStringLiteral("Liberation Serif"));
        QCOMPARE(serif.pixelSize(), size);
    }
}

void FormTest::byteLimits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("Keyword1 ASCII") << "edtKey1"
                                    << "abcdefghij" << QString("abcdefghij").repeated(3) + "ab";
    QTest::newRow("Keyword1 double-byte") << "edtKey1"
                                          << "あ" << QString("あ").repeated(16);
    QTest::newRow("Keyword2") << "edtKey2"
                              << "1234"
                              << "12341234";
    QTest::newRow("Keyword2 double-byte") << "edtKey2"
                                          << "a数"
                                          << "a数a数aa";  // the last 数 would need bytes 8 and 9
    QTest::newRow("length") << "edtLen"
                            << "9"
                            << "99";
    QTest::newRow("length double-byte") << "edtLen"
                                        << "１"
                                        << "１";
    QTest::newRow("refused character") << "edtKey1"
                                       << "é"
                                       << "";
}

void FormTest::byteLimits() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(TypeInto(Child<QLineEdit>(*form, qPrintable(field)), typed, 40), kept);
}

void FormTest::buddies() {
    QCOMPARE(Child<QLabel>(*form, "Label1")->buddy(), Child<QWidget>(*form, "edtKey1"));
    QCOMPARE(Child<QLabel>(*form, "Label2")->buddy(), Child<QWidget>(*form, "edtKey2"));
    QCOMPARE(Child<QLabel>(*form, "Label3")->buddy(), Child<QWidget>(*form, "edtImgPwd"));
    QCOMPARE(Child<QLabel>(*form, "Label5")->buddy(), Child<QWidget>(*form, "edtRandomPwd"));
}

void FormTest::icon_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("16") << 16;
    QTest::newRow("32") << 32;
}

// The icon compiled in (XPM, its source) and the one installed for desktops
// (PNG) are the same picture, of at most 16 colours.
void FormTest::icon() {
    QFETCH(int, size);
    const QImage compiled(size == 16 ? kelvaro_16_xpm : kelvaro_32_xpm);
    const QImage installed(QStringLiteral(KELVARO_RESOURCES_DIR "/kelvaro-%1.png").arg(size));
    QCOMPARE(compiled.size(), QSize(size, size));
    // Premultiplied, so that every fully transparent pixel compares as one colour;
    // pixel by pixel, as the PNG also carries a colour space the XPM has not.
    const QImage pixels = compiled.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage other = installed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(other.size(), pixels.size());
    QSet<QRgb> colours;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            QCOMPARE(other.pixel(x, y), pixels.pixel(x, y));
            colours.insert(pixels.pixel(x, y));
        }
    }
    QVERIFY(colours.size() <= 16);
    QVERIFY(QApplication::windowIcon().availableSizes().contains(QSize(size, size)));
}

// Run at 144 dpi too: the whole window scales by 1.5, places and fonts alike.
void FormTest::density() {
    const qreal expected =
        qEnvironmentVariableIsSet("KELVARO_EXPECT_DPR") ? qgetenv("KELVARO_EXPECT_DPR").toDouble() : 1.0;
    QCOMPARE(form->devicePixelRatio(), expected);
    const QPixmap shot = form->grab();
    QCOMPARE(shot.size(), (QSizeF(DesignClientSize()) * expected).toSize());
    // Places and fonts stay in design pixels; the ratio turns them into screen pixels.
    QCOMPARE(QFontInfo(form->font()).pixelSize(), 12);
    QCOMPARE(kelvaro::testing::Child<QWidget>(*form, "btnEnd")->geometry(), QRect(360, 216, 63, 22));
}

void FormTest::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Out of memory"
                            << "Out of memory.";
    QTest::newRow("digit") << "Error 5"
                           << "Error 5.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("bracket") << "failed (disk)"
                             << "failed (disk)";
    QTest::newRow("exclamation") << "Stop!"
                                 << "Stop!";
    QTest::newRow("slash sorts above") << "a/"
                                       << "a/.";
    QTest::newRow("comma sorts below") << "a,"
                                       << "a,";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("non-ASCII last byte") << "失敗"
                                         << "失敗.";
}

void FormTest::errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(ErrorBoxText(message.toStdString())), shown);
}

namespace {
// A control whose event handler fails the way an exhausted resource would.
class FailingControl : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Out of memory");
        return QObject::event(e);
    }
};
}  // namespace

void FormTest::failureInHandlerShowsBoxAndWindowGoesOn() {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool modal = false;
    qsizetype buttons = 0;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        modal = box->isModal();
        buttons = box->buttons().size();
        box->button(QMessageBox::Ok)->click();
    });
    FailingControl control;
    QEvent failing(QEvent::User);
    QApplication::sendEvent(&control, &failing);  // returns once the box is closed

    QCOMPARE(title, QStringLiteral("Kelvaro"));
    QCOMPARE(text, QStringLiteral("Out of memory."));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY(modal);
    QCOMPARE(buttons, 1);

    // The window still works: Generate makes a password.
    Child<QPushButton>(*form, "btnImagePwd")->click();
    QCOMPARE(Child<QLineEdit>(*form, "edtImgPwd")->text(), QStringLiteral("AAAAAAAA"));
}

KELVARO_TEST_MAIN(FormTest)
#include "form_test.moc"
