// Where the window opens, on screens of every size: the design place where
// the whole window fits, else centred, its top-left corner on the screen.
#include <QTest>

#include "window_place.h"

class WindowPlaceTest : public QObject {
    Q_OBJECT
private slots:
    void place_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("expected");
        const QSize window(444, 275);  // 442 × 249 with a thin frame and a title bar
        QTest::newRow("1920x1080: the design place") << QRect(0, 0, 1920, 1080) << window << QPoint(192, 107);
        QTest::newRow("a panel on top: below it") << QRect(0, 32, 1920, 1048) << window << QPoint(192, 139);
        QTest::newRow("a second screen at the right") << QRect(1920, 0, 1280, 1024) << window << QPoint(2112, 107);
        QTest::newRow("just fits: 636x382") << QRect(0, 0, 636, 382) << window << QPoint(192, 107);
        QTest::newRow("one pixel narrower: centred") << QRect(0, 0, 635, 382) << window << QPoint(95, 53);
        QTest::newRow("800x600 at 2x (888x550): centred") << QRect(0, 0, 800, 600) << QSize(888, 550) << QPoint(0, 25);
        QTest::newRow("larger than the screen: its corner on it") << QRect(0, 0, 400, 200) << window << QPoint(0, 0);
    }
    void place() {
        QFETCH(QRect, available);
        QFETCH(QSize, frame);
        QFETCH(QPoint, expected);
        QCOMPARE(kelvaro::WindowPlace(available, frame), expected);
    }
};

QTEST_APPLESS_MAIN(WindowPlaceTest)
#include "window_place_test.moc"
