#include "secret_selection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kelvaro {
namespace {

const QString kHint = QStringLiteral("x-kde-passwordManagerHint");

bool Owns(const QClipboard& clipboard, QClipboard::Mode mode) {
    switch (mode) {
        case QClipboard::Clipboard:
            return clipboard.ownsClipboard();
        case QClipboard::Selection:
            return clipboard.ownsSelection();
        case QClipboard::FindBuffer:
            return clipboard.ownsFindBuffer();
    }
    return false;
}

// Offers the same data again with the hint added, once per change. Setting it
// reports a change at once, which is passed over; should the program fail to
// take the selection (another program took it at a later time), nothing is
// tried again, so this can never loop.
void MarkSecret(QClipboard::Mode mode) {
    static bool marking = false;
    if (marking)
        return;
    QClipboard& clipboard = *QGuiApplication::clipboard();
    if (!Owns(clipboard, mode))
        return;  // another program's data is not ours to mark
    const QMimeData* offered = clipboard.mimeData(mode);
    if (!offered || offered->hasFormat(kHint))
        return;
    auto* marked = new QMimeData;
    for (const QString& format : offered->formats())
        marked->setData(format, offered->data(format));
    if (offered->hasText())
        marked->setText(offered->text());
    marked->setData(kHint, QByteArrayLiteral("secret"));
    marking = true;
    clipboard.setMimeData(marked, mode);
    marking = false;
}

}  // namespace

SecretSelections::SecretSelections(QObject* parent) : QObject(parent) {
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &MarkSecret);
}

}  // namespace kelvaro
