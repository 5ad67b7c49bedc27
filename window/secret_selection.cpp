#include "secret_selection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kelvaro {
namespace {

const QString kHint = QStringLiteral("x-kde-passwordManagerHint");

bool Owns(const QClipboard& clipboard, QClipboard::Mode mode) {
    switch (mode) {
    case QClipboard::Clipboard: return clipboard.ownsClipboard();
    case QClipboard::Selection: return clipboard.ownsSelection();
    case QClipboard::FindBuffer: return clipboard.ownsFindBuffer();
    }
    return false;
}

// Offers the same data again with the hint added. Setting it reports a change
// once more, which then finds the hint and stops.
void MarkSecret(QClipboard::Mode mode) {
    QClipboard& clipboard = *QGuiApplication::clipboard();
    if (!Owns(clipboard, mode)) return;  // another program's data is not ours to mark
    const QMimeData* offered = clipboard.mimeData(mode);
    if (!offered || offered->hasFormat(kHint)) return;
    auto* marked = new QMimeData;
    for (const QString& format : offered->formats()) marked->setData(format, offered->data(format));
    if (offered->hasText()) marked->setText(offered->text());
    marked->setData(kHint, QByteArrayLiteral("secret"));
    clipboard.setMimeData(marked, mode);
}

}  // namespace

SecretSelections::SecretSelections(QObject* parent) : QObject(parent) {
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &MarkSecret);
}

}  // namespace kelvaro
