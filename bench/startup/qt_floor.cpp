// The floor for Kelvaro's start-up: a Qt Widgets program that shows one empty
// window of Kelvaro's fixed size and does nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvaro floor"));
    window.setFixedSize(442, 249);
    window.show();
    return app.exec();
}
