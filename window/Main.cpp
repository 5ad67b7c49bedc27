#include "Main.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPalette>
#include <QScreen>
#include <QTabBar>
#include <QToolTip>

#include <initializer_list>
#include <vector>

#include "application.h"
#include "event_dispatch.h"
#include "field_click.h"
#include "field_text.h"
#include "hints.h"
#include "kelvaro/composer.h"
#include "kelvaro/image_pwd.h"
#include "kelvaro/layout.h"
#include "kelvaro/wipe.h"
#include "keyboard.h"
#include "refusal_tip.h"
#include "secret_selection.h"
#include "ui_Main.h"
#include "window_place.h"

namespace kelvaro {
namespace {

// The busy cursor over the whole screen for as long as an action runs, on every path out.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The window's Japanese Gothic face, 12 px.
QFont WindowFont() {
    QFont font;
    // Asked for by its Japanese name, its Western name and the metric-compatible free face.
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

QFont WesternSerifFont(int pixelSize) {
    // Resolved to Liberation Serif, metric-compatible, where Times New Roman is absent.
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    return font;
}

// Labels and check boxes keep their place but grow to show their whole text,
// as the free Japanese face sets Latin text a little wider than the face the
// sizes were drawn for.
void GrowToFitText(const QWidget* window) {
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(control) && !qobject_cast<QCheckBox*>(control))
            continue;
        const int needed = control->sizeHint().width();
        if (needed > control->width())
            control->resize(needed, control->height());
    }
}

// Empties a text the program made. Its characters are overwritten first
// unless the field now shares them: what a field holds is the toolkit's.
void WipeText(QString& text) {
    if (text.isDetached())
        WipeBytes(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text = QString();
}

// Writing the same text again would still reset the caret and selection.
void WriteField(QLineEdit* field, std::string_view bytes) {
    QString text = FromCp932(bytes);
    if (field->text() != text)
        field->setText(text);
    WipeText(text);
}

// Wipes the texts of a result when the action ends, on every path out.
class WipeOnExit {
public:
    explicit WipeOnExit(std::initializer_list<std::string*> texts) : texts_(texts) {}
    ~WipeOnExit() {
        for (std::string* text : texts_)
            Wipe(*text);
    }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::vector<std::string*> texts_;
};

// Puts the whole text of a result field on the clipboard. A password is a
// secret: clipboard managers are asked to keep no history of it, while
// plain-text readers get it unchanged. An empty field leaves the clipboard alone.
// The focus stays on the button, and a field without the focus shows no
// selection: every way back into the field (click, Tab, Alt+P) selects the
// whole text again.
void CopyResult(QLineEdit* field) {
    field->selectAll();
    if (!field->text().isEmpty()) {
        auto* data = new QMimeData;
        data->setText(field->selectedText());
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    }
    if (!field->hasFocus())
        field->deselect();
}

}  // namespace

TForm1::TForm1(PwdEngine& engine, QWidget* parent) : QWidget(parent), ui(new Ui::TForm1), engine_(engine) {
    setFont(WindowFont());
    QToolTip::setFont(WindowFont());
    ui->setupUi(this);

    // One fixed-size window at its design place: minimise and close, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(layout::kClientWidth, layout::kClientHeight);
    // The design place where the window fits on the screen, else centred
    // (window_place.h); the frame is not known before the window is shown.
    const QScreen* screen = QGuiApplication::primaryScreen();
    move(screen ? WindowPlace(screen->availableGeometry(), frameGeometry().size()) : kDesignPlace);

    // Button-face background for the window and for the two read-only result fields.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    for (QLineEdit* result : {ui->edtImgPwd, ui->edtRandomPwd}) {
        QPalette p = result->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        result->setPalette(p);
    }

    ui->edtKey2->setFont(WindowFont());
    ui->Label7->setFont(WesternSerifFont(21));
    ui->Label8->setFont(WesternSerifFont(12));
    ui->Label9->setFont(WesternSerifFont(12));
    ui->Image1->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    GrowToFitText(this);

    // Each field's limit (code page 932 bytes; a double-byte character counts
    // two) and first text, from the field table.
    for (const FieldFacts& facts : kFieldTable) {
        auto* field = findChild<QLineEdit*>(QLatin1StringView(facts.control.data(), std::ssize(facts.control)));
        Q_ASSERT(field);
        field->setText(QLatin1StringView(facts.defaultText.data(), std::ssize(facts.defaultText)));
        LimitFieldBytes(field, facts.maxBytes);
    }

    // The tab order, one cycle for both modes: controls of the hidden page are
    // passed over. A tab strip is a stop; its tabbed control is none, so it no
    // longer hands the focus on to the strip (which would make it a stop too).
    // A click on a tab gives the strip the focus, as a native tab control does.
    for (QTabWidget* pages : {ui->PageControl1, ui->PageControl2}) {
        pages->setFocusProxy(nullptr);
        pages->setFocusPolicy(Qt::NoFocus);
        pages->tabBar()->setFocusPolicy(Qt::StrongFocus);
    }
    // The order is the layout's (its <tabstops>, as kelvaro/layout.h gives them).
    std::vector<QWidget*> order(layout::kTabStopCount);
    for (const layout::Control& control : layout::kControls) {
        if (control.tab_index < 0)
            continue;
        QWidget* stop = findChild<QWidget*>(QString::fromLatin1(control.name));
        if (auto* pages = qobject_cast<QTabWidget*>(stop))
            stop = pages->tabBar();
        order.at(static_cast<std::size_t>(control.tab_index)) = stop;
    }
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    auto* events = new EventDispatch(this);
    hints_ = new HintSwitch(this, ui->chkToolTip, *events);
    new RefusalTips(this, *events);  // after the fields' limits, which it watches
    new SecretSelections(this);
    new KeyboardRules(
        this, *events, ui->PageControl1,
        {{ui->TabSheet1, ui->btnImagePwd, ui->edtKey1}, {ui->TabSheet2, ui->btnRandomPwd, ui->edtRandomPwd}});

    connect(ui->btnImagePwd, &QPushButton::clicked, this, &TForm1::btnImagePwdClick);
    connect(ui->btnRandomPwd, &QPushButton::clicked, this, &TForm1::btnRandomPwdClick);
    connect(ui->btnCopyImgPwd, &QPushButton::clicked, this, &TForm1::btnCopyImgPwdClick);
    connect(ui->btnCopyRandomPwd, &QPushButton::clicked, this, &TForm1::btnCopyRandomPwdClick);
    connect(new FieldClick(ui->edtImgPwd), &FieldClick::clicked, this, &TForm1::edtImgPwdClick);
    connect(new FieldClick(ui->edtRandomPwd), &FieldClick::clicked, this, &TForm1::edtRandomPwdClick);
    connect(ui->chkToolTip, &QCheckBox::clicked, this, &TForm1::chkToolTipClick);
    connect(ui->btnEnd, &QPushButton::clicked, this, &TForm1::btnEndClick);

    ui->PageControl1->tabBar()->setFocus();
}

TForm1::~TForm1() = default;

bool TForm1::hintsOn() const { return hints_->isOn(); }

PwdSettings TForm1::readSettings(const std::string& lengthText) const {
    return {ui->chkUpperCase->isChecked(), ui->chkLowerCase->isChecked(), ui->chkNumber->isChecked(), lengthText};
}

void TForm1::writeDigitsSwitch(bool digits) {
    if (digits && !ui->chkNumber->isChecked())
        ui->chkNumber->setChecked(true);
}

// The actions that can fail (a field's text, memory, the clipboard) show the
// failure in the error box, after the busy cursor is gone.
void TForm1::btnImagePwdClick() {
    ReportFailures([this] {
        EndComposition();  // the password is made from the text the field shows
        BusyCursor busy;
        const SecretString lengthText(FieldTextBytes(*ui->edtLen));
        const SecretString keyword1(FieldTextBytes(*ui->edtKey1));
        const SecretString keyword2(FieldTextBytes(*ui->edtKey2));
        ImagePwdResult result = MakeImagePwd(engine_, readSettings(lengthText.get()), keyword1.get(), keyword2.get());
        const WipeOnExit wipe{&result.password, &result.keyword2Text, &result.lengthText};
        writeDigitsSwitch(result.digits);
        WriteField(ui->edtKey2, result.keyword2Text);
        WriteField(ui->edtLen, result.lengthText);
        WriteField(ui->edtImgPwd, result.password);
    });
}

void TForm1::btnRandomPwdClick() {
    ReportFailures([this] {
        EndComposition();
        BusyCursor busy;
        const SecretString lengthText(FieldTextBytes(*ui->edtLen));
        RandomPwdResult result = MakeRandomPwd(engine_, readSettings(lengthText.get()));
        const WipeOnExit wipe{&result.password, &result.lengthText};
        writeDigitsSwitch(result.digits);
        WriteField(ui->edtLen, result.lengthText);
        WriteField(ui->edtRandomPwd, result.password);
    });
}

void TForm1::btnCopyImgPwdClick() {
    ReportFailures([this] {
        EndComposition();
        CopyResult(ui->edtImgPwd);
    });
}

void TForm1::btnCopyRandomPwdClick() {
    ReportFailures([this] {
        EndComposition();
        CopyResult(ui->edtRandomPwd);
    });
}

void TForm1::edtImgPwdClick() { ui->edtImgPwd->selectAll(); }

void TForm1::edtRandomPwdClick() { ui->edtRandomPwd->selectAll(); }

void TForm1::chkToolTipClick() { hints_->setOn(ui->chkToolTip->isChecked()); }

void TForm1::btnEndClick() { close(); }

}  // namespace kelvaro
