// The window's texts as its own sources write them, for the tests that expect
// them: so that a text is written once, in the window's layout file.
#pragma once

#include <QFile>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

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

// One control of the design's table, tests/data/window_controls.tsv: the one
// statement of the controls' places, texts and tab order that every front is
// checked against. A page has no place of its own (empty: an invalid rect);
// `tab` is the place among its siblings in the tab order, -1 for none.
struct DesignControl {
    QString name, className, parent;
    QRect geometry;
    QString text, hint;
    int tab = -1;
};

inline const QList<DesignControl>& DesignControls() {
    static const QList<DesignControl> rows = [] {
        QList<DesignControl> found;
        QFile file(QStringLiteral(KELVARO_SOURCE_DIR "/tests/data/window_controls.tsv"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        QStringList header;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(u'#'))
                continue;
            const QStringList fields = line.split(u'\t');
            if (header.isEmpty()) {
                header = fields;
                continue;
            }
            if (fields.size() != header.size())
                qFatal("window_controls.tsv: %s: %lld fields", qPrintable(line), static_cast<long long>(fields.size()));
            const auto field = [&](const char* name) { return fields.at(header.indexOf(QLatin1String(name))); };
            DesignControl row{field("name"), field("class"), field("parent"), {}, field("text"), field("hint")};
            if (!field("left").isEmpty())
                row.geometry =
                    QRect(field("left").toInt(), field("top").toInt(), field("width").toInt(), field("height").toInt());
            row.tab = field("tab").isEmpty() ? -1 : field("tab").toInt();
            found << row;
        }
        if (found.isEmpty() || !found.front().parent.isEmpty())
            qFatal("window_controls.tsv: the window's own row must come first");
        return found;
    }();
    return rows;
}

// The window's client area at design size (the window's own row).
inline QSize DesignClientSize() { return DesignControls().front().geometry.size(); }

// The tab stops the Tab key walks with the given page of the left tabbed
// control shown, from the design's tab order within each parent: a tabbed
// control is a stop followed by its shown page's stops; a group frame is no
// stop, its controls are.
inline QStringList DesignTabCycle(int leftPage) {
    const QList<DesignControl>& rows = DesignControls();
    QStringList cycle;
    const auto visit = [&](const auto& self, const QString& parent) -> void {
        QList<DesignControl> children;
        for (const DesignControl& row : rows)
            if (row.parent == parent && row.tab >= 0)
                children << row;
        std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return a.tab < b.tab; });
        for (const DesignControl& child : children) {
            if (child.className == u"QGroupBox") {
                self(self, child.name);
                continue;
            }
            cycle << child.name;
            if (child.className == u"QTabWidget") {
                int page = 0;
                for (const DesignControl& row : rows) {
                    if (row.parent != child.name)
                        continue;
                    if (child.name != u"PageControl1" || page == leftPage)
                        self(self, row.name);
                    ++page;
                }
            }
        }
    };
    visit(visit, rows.front().name);
    return cycle;
}

}  // namespace kelvaro::testing
