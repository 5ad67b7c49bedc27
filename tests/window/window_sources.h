// The window's texts as its own sources write them, for the tests that expect
// them: so that a text is written once, in the window's layout file.
#pragma once

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace kelvaro::testing {

// The hint the layout file gives a control (which must have one).
inline QString LayoutHint(const QString& control) {
    static const QHash<QString, QString> hints = [] {
        QHash<QString, QString> found;
        QFile file(QStringLiteral(KELVARO_SOURCE_DIR "/window/Main.ui.in"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        QXmlStreamReader xml(&file);
        QStringList widgets;  // the widget elements open around the reader, innermost last
        QString property;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"widget") {
                widgets << xml.attributes().value(QLatin1String("name")).toString();
            } else if (xml.isStartElement() && xml.name() == u"property") {
                property = xml.attributes().value(QLatin1String("name")).toString();
            } else if (xml.isStartElement() && xml.name() == u"string" && property == u"toolTip" &&
                       !widgets.isEmpty()) {
                found.insert(widgets.last(), xml.readElementText());
            } else if (xml.isEndElement() && xml.name() == u"widget") {
                widgets.removeLast();
            } else if (xml.isEndElement() && xml.name() == u"property") {
                property.clear();
            }
        }
        if (xml.hasError() || found.isEmpty())
            qFatal("no hints read from %s", qPrintable(file.fileName()));
        return found;
    }();
    if (!hints.contains(control))
        qFatal("%s has no hint in the layout file", qPrintable(control));
    return hints.value(control);
}

}  // namespace kelvaro::testing
