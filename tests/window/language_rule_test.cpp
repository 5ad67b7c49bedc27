// The rule that picks the window's language, as a table with no window: the
// rows of language_table.tsv, each a setting of the locale variables and the
// language Kelvaro must choose (the table's gettext column is checked against
// a real gettext program by language_gettext_test.py).
#include <QFile>
#include <QTest>

#include "language.h"

using namespace kelvaro;

class LanguageRuleTest : public QObject {
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
};

void LanguageRuleTest::rule_data() {
    QTest::addColumn<QStringList>("settings");  // LC_ALL, LC_MESSAGES, LANG, LANGUAGE
    QTest::addColumn<QString>("expected");
    QFile table(QStringLiteral(KELVARO_LANGUAGE_TABLE));
    QVERIFY2(table.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(table.fileName()));
    int rows = 0;
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).chopped(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 6);
        QStringList settings;
        for (QString field : fields.mid(0, 4)) {
            if (field == QLatin1String("-"))
                field.clear();
            if (field.endsWith(QLatin1Char('*')))
                field.chop(1);  // built for the gettext run
            settings << field;
        }
        QTest::newRow(qPrintable(fields.mid(0, 4).join(QLatin1Char(' ')))) << settings << fields[4];
        ++rows;
    }
    QVERIFY(rows >= 30);
}

void LanguageRuleTest::rule() {
    QFETCH(QStringList, settings);
    QFETCH(QString, expected);
    const UiLanguage chosen = ChooseUiLanguage(settings[0].toStdString(), settings[1].toStdString(),
                                               settings[2].toStdString(), settings[3].toStdString());
    QCOMPARE(chosen == UiLanguage::kEnglish ? QStringLiteral("en") : QStringLiteral("ja"), expected);
}

QTEST_APPLESS_MAIN(LanguageRuleTest)

#include "language_rule_test.moc"
