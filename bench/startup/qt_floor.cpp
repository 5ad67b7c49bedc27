// The floor for Kelvaro's start-up: a Qt Widgets program that shows one empty
// window of Kelvaro's fixed size and does nothing else. With the argument
// "text" it also shows one line of Japanese text in Kelvaro's face, the floor
// for any window that draws such text.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include "kelvaro/layout.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvaro floor"));
    window.setFixedSize(kelvaro::layout::kClientWidth, kelvaro::layout::kClientHeight);
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("text")) {
        QFont font;
        font.setFamilies({QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")});
        font.setPixelSize(12);
        auto* label = new QLabel(QStringLiteral("パスワード生成ツール"), &window);
        label->setFont(font);
        label->move(8, 8);
    }
    window.show();
    return app.exec();
}
