#include "refusal_tip.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolTip>

#include <string>
#include <string_view>
#include <vector>

#include "event_dispatch.h"
#include "field_text.h"
#include "kelvaro/front_texts.h"

namespace kelvaro {
namespace {

std::u16string_view Units(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

RefusalTips::RefusalTips(QWidget* window, EventDispatch& events)
    : QObject(window), window_(window), tip_(new QLabel(window, Qt::ToolTip)) {
    tip_->setObjectName(QStringLiteral("refusalTip"));
    tip_->setAccessibleName(QStringLiteral("Refused input"));
    // Looks like the window's hints.
    tip_->setFont(QToolTip::font());
    tip_->setPalette(QToolTip::palette());
    tip_->setForegroundRole(QPalette::ToolTipText);
    tip_->setBackgroundRole(QPalette::ToolTipBase);
    tip_->setAutoFillBackground(true);
    tip_->setFrameStyle(QFrame::Box | QFrame::Plain);
    tip_->setMargin(2);
    tip_->setAttribute(Qt::WA_ShowWithoutActivating);
    tip_->setWordWrap(false);

    expiry_.setSingleShot(true);
    expiry_.setInterval(kRefusalTipMs);
    connect(&expiry_, &QTimer::timeout, this, &RefusalTips::hide);

    for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
        const auto* limit = qobject_cast<const ByteLimitValidator*>(field->validator());
        if (!limit)
            continue;
        // Queued: the validator speaks while the field is still changing its
        // text, and the tip shows once the change is done.
        connect(
            limit, &ByteLimitValidator::inputLeftOut, this,
            [this, field, maxBytes = limit->maxBytes()](const LeftOut& what) { showFor(field, Text(what, maxBytes)); },
            Qt::QueuedConnection);
    }
    events.addObserver(this, [this](QObject*, QEvent* event) { observe(*event); });
}

// A reason's text as the catalogue gives it, %1 still in it.
QString RefusalTips::Translated(Refusal why) {
    switch (why) {
        case Refusal::kNoCode:
            return tr("この文字は入力できません：シフトJIS（コードページ932）にない文字です");
        case Refusal::kTooLong:
            return tr("この欄には%1バイトまで入力できます（全角文字は2バイト）：超えた分は入力されていません");
        case Refusal::kLineBreak:
            return tr("1行だけ入力できます：改行から後は入力されていません");
        case Refusal::kNul:
            return tr("NUL文字は入力できません：そこから後は入力されていません");
        case Refusal::kNone:
            break;
    }
    return {};
}

// Characters pasted without a code are named, with the one reason.
const char* const kNoCodeNamed =
    QT_TRANSLATE_NOOP("kelvaro::RefusalTips", "シフトJIS（コードページ932）にない文字は入力されていません：%1");

QString RefusalTips::Text(Refusal why, std::size_t maxBytes) {
    return Text(LeftOut{1u << static_cast<unsigned>(why), {}, false}, maxBytes);
}

QString RefusalTips::Text(const LeftOut& what, std::size_t maxBytes) {
    // The lines are built as every front builds them, from this language's texts.
    const QString noCode = Translated(Refusal::kNoCode), tooLong = Translated(Refusal::kTooLong),
                  lineBreak = Translated(Refusal::kLineBreak), nul = Translated(Refusal::kNul),
                  named = tr(kNoCodeNamed);
    const front::RefusalTexts texts{Units(noCode), Units(tooLong), Units(lineBreak), Units(nul), Units(named)};
    std::vector<std::u16string_view> characters;
    for (const QString& character : what.noCode)
        characters.push_back(Units(character));
    const std::u16string tip = front::RefusalTipText(texts, what.reasons, characters, what.some, maxBytes);
    return QString::fromUtf16(tip.data(), static_cast<qsizetype>(tip.size()));
}

void RefusalTips::showFor(QLineEdit* field, const QString& text) {
    if (!window_ || !field || text.isEmpty() || !field->isVisible())
        return;
    tip_->setText(text);
    tip_->adjustSize();
    // Under the field, kept on its screen.
    QPoint at = field->mapToGlobal(QPoint(0, field->height() + 2));
    if (const QScreen* screen = field->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - tip_->width())));
        if (at.y() + tip_->height() > area.bottom())
            at.setY(field->mapToGlobal(QPoint(0, 0)).y() - tip_->height() - 2);
    }
    tip_->move(at);
    tip_->show();
    tip_->raise();
    expiry_.start();
    // Screen readers are told too.
    QAccessibleEvent alert(tip_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void RefusalTips::hide() {
    expiry_.stop();
    tip_->hide();
}

// Sees every key, whichever rule then takes it.
void RefusalTips::observe(const QEvent& event) {
    if (!tip_->isVisible())
        return;
    switch (event.type()) {
        case QEvent::KeyPress: {
            // A modifier alone (Shift for the next character) is no key yet.
            const int key = static_cast<const QKeyEvent&>(event).key();
            if (key < Qt::Key_Shift || key > Qt::Key_ScrollLock)
                hide();
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ApplicationDeactivate:
            hide();
            break;
        default:
            break;
    }
}

}  // namespace kelvaro
