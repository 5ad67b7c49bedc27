// The window's texts as its own sources write them, for the tests that expect
// them: so that a text is written once, in the window's layout file.
#pragma once

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace kelvaro::testing {

// The hints the layout file gives its controls, and each control's frame
// (the widget it is laid out in), read once.
struct LayoutHints {
    QHash<QString, QString> hints;
    QHash<QString, QString> parents;
};

inline const LayoutHints& ReadLayoutHints() {
    static const LayoutHints layout = [] {
        LayoutHints found;
        QFile file(QStringLiteral(KELVARO_SOURCE_DIR "/window/Main.ui.in"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        QXmlStreamReader xml(&file);
        QStringList widgets;  // the widget elements open around the reader, innermost last
        QString property;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"widget") {
                const QString name = xml.attributes().value(QLatin1String("name")).toString();
                if (!widgets.isEmpty())
                    found.parents.insert(name, widgets.last());
                widgets << name;
            } else if (xml.isStartElement() && xml.name() == u"property") {
                property = xml.attributes().value(QLatin1String("name")).toString();
            } else if (xml.isStartElement() && xml.name() == u"string" && property == u"toolTip" &&
                       !widgets.isEmpty()) {
                found.hints.insert(widgets.last(), xml.readElementText());
            } else if (xml.isEndElement() && xml.name() == u"widget") {
                widgets.removeLast();
            } else if (xml.isEndElement() && xml.name() == u"property") {
                property.clear();
            }
        }
        if (xml.hasError() || found.hints.isEmpty())
            qFatal("no hints read from %s", qPrintable(file.fileName()));
        return found;
    }();
    return layout;
}

// The hint the layout file gives a control (which must have one).
inline QString LayoutHint(const QString& control) {
    const LayoutHints& layout = ReadLayoutHints();
    if (!layout.hints.contains(control))
        qFatal("%s has no hint in the layout file", qPrintable(control));
    return layout.hints.value(control);
}

// A control's own hint or, without one, its nearest frame's (as the hints and
// descriptions do).
inline QString LayoutHintOrFrame(const QString& control) {
    const LayoutHints& layout = ReadLayoutHints();
    for (QString name = control; !name.isEmpty(); name = layout.parents.value(name))
        if (layout.hints.contains(name))
            return layout.hints.value(name);
    qFatal("no hint for %s in the layout", qPrintable(control));
}

}  // namespace kelvaro::testing
