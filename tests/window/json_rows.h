// The case tables in tests/data that the window's and the page's tests both
// read: a JSON object whose "rows" are the cases.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kelvaro::testing {

// The rows of tests/data/NAME; an unreadable or empty table stops the test,
// so that a lost file cannot pass as a table with no cases.
inline QJsonArray JsonRows(const char* name) {
    QFile file(QStringLiteral(KELVARO_SOURCE_DIR "/tests/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("rows")).toArray();
    if (rows.isEmpty())
        qFatal("no rows in %s", qPrintable(file.fileName()));
    return rows;
}

}  // namespace kelvaro::testing
