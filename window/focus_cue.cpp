#include "focus_cue.h"

#include <QPainter>
#include <QPen>
#include <QProxyStyle>
#include <QStyleOptionTab>

namespace kelvaro {
namespace {

class FocusCueStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (element != CE_TabBarTab || !tab || !(tab->state & State_HasFocus)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionTab plain(*tab);
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawControl(element, &plain, painter, widget);

        // Around the caption as drawn, kept inside the tab.
        const QRect textArea = subElementRect(SE_TabBarTabText, &plain, widget);
        const QRect caption =
            tab->fontMetrics.boundingRect(textArea, Qt::AlignCenter | Qt::TextShowMnemonic, tab->text);
        const QRect frame = caption.adjusted(-3, -1, 2, 1).intersected(tab->rect.adjusted(2, 2, -3, -2));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(tab->palette.color(QPalette::WindowText), 1, Qt::DotLine));
        painter->drawRect(frame);
        painter->restore();
    }
};

}  // namespace

QStyle* WithFocusCues(const QString& baseName) { return new FocusCueStyle(baseName); }

}  // namespace kelvaro
