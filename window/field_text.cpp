#include "field_text.h"

#include <QLineEdit>

#include "kelvaro/cp932.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace kelvaro {
namespace {

std::optional<std::string> Encode(Utf16Cp932Encoder& toCodePage, QStringView text) {
    return toCodePage.Encode(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
}

// Bytes of `text`, or -1.
qsizetype EncodedLength(Utf16Cp932Encoder& toCodePage, QStringView text) {
    const auto bytes = Encode(toCodePage, text);
    return bytes ? static_cast<qsizetype>(bytes->size()) : -1;
}

// Bytes of `text` in a one-line field, or -1. A line break has a code but
// no place in one line: a pasted text ends at its first line, as a
// keyword copied with its line's end must not silently gain a byte. A NUL
// ends a pasted text too: a field shows it as a blank, so it would make a
// password from bytes the user can neither see nor type again.
qsizetype FieldLength(Utf16Cp932Encoder& toCodePage, QStringView text) {
    if (text.contains(u'\n') || text.contains(u'\r') || text.contains(u'\0'))
        return -1;
    return EncodedLength(toCodePage, text);
}

// The number of UTF-16 units at the start of `text` that a field takes
// within `budget` bytes, stopping at the first character it does not.
qsizetype FittingLength(Utf16Cp932Encoder& toCodePage, QStringView text, qsizetype budget) {
    qsizetype units = 0;
    for (; units < text.size(); ++units) {
        const qsizetype bytes = FieldLength(toCodePage, text.mid(units, 1));
        if (bytes < 0 || bytes > budget)
            break;
        budget -= bytes;
    }
    return units;
}

qsizetype Budget(int maxBytes) {
    return maxBytes > 0 ? maxBytes : std::numeric_limits<qsizetype>::max();
}

bool Fits(Utf16Cp932Encoder& toCodePage, QStringView text, int maxBytes) {
    const qsizetype bytes = FieldLength(toCodePage, text);
    return bytes >= 0 && bytes <= Budget(maxBytes);
}

// Where an edit put new text: after[start, end) is new, the rest of `after`
// is the start and the end of `before`. The edit leaves the cursor right
// after what it inserted, which fixes `end`; the part after the cursor must
// be the end of `before`.
struct Insertion {
    qsizetype start;
    qsizetype end;
};

std::optional<Insertion> FindInsertion(const QString& before, const QString& after, qsizetype cursor) {
    if (cursor < 0 || cursor > after.size())
        return std::nullopt;
    const qsizetype tail = after.size() - cursor;
    if (tail > before.size() || !before.endsWith(QStringView(after).mid(cursor)))
        return std::nullopt;
    const qsizetype maxHead = std::min(before.size() - tail, cursor);
    qsizetype head = 0;
    while (head < maxHead && before[head] == after[head])
        ++head;
    return Insertion{head, cursor};
}

}  // namespace

std::optional<std::string> ToCp932(const QString& text) {
    Utf16Cp932Encoder toCodePage;
    return Encode(toCodePage, text);
}

QString FromCp932(std::string_view bytes) { return QString::fromStdU16String(Cp932ToUtf16(bytes)); }

std::string FieldBytes(const QLineEdit& edit) {
    auto bytes = ToCp932(edit.text());
    if (!bytes)
        throw std::runtime_error("field '" + edit.objectName().toStdString()
                                 + "' holds a character code page 932 cannot represent");
    return std::move(*bytes);
}

ByteLimitValidator::ByteLimitValidator(int maxBytes, QLineEdit* edit)
    : QValidator(edit), maxBytes_(maxBytes), edit_(edit) {
    if (edit) {
        last_ = edit->text();
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { last_ = text; });
    }
}

QValidator::State ByteLimitValidator::validate(QString& text, int& pos) const {
    Utf16Cp932Encoder toCodePage;
    if (Fits(toCodePage, text, maxBytes_))
        return Acceptable;

    // An edit (typing, paste, drop, input method, QLineEdit::insert) that
    // gets Invalid is undone by the line edit, its undo history intact, and
    // it leaves the edit modified. setText leaves it unmodified and would
    // keep a text found Invalid, so that one is always rewritten. (An edit
    // that happens to leave it unmodified, after setModified(false) and
    // undo, is rewritten too, which also ends within the limit.) Rewriting
    // makes the line edit drop its undo history, so it is only done when
    // part of the insertion is kept.
    const bool editing = edit_ && edit_->isModified();

    const auto insertion = FindInsertion(last_, text, pos);
    if (insertion) {
        const QStringView head = QStringView(text).left(insertion->start);
        const QStringView tail = QStringView(text).mid(insertion->end);
        const qsizetype headBytes = FieldLength(toCodePage, head);
        const qsizetype tailBytes = FieldLength(toCodePage, tail);
        const qsizetype budget = Budget(maxBytes_);
        if (headBytes >= 0 && tailBytes >= 0 && headBytes <= budget - tailBytes) {
            const QStringView inserted =
                QStringView(text).mid(insertion->start, insertion->end - insertion->start);
            const qsizetype kept = FittingLength(toCodePage, inserted, budget - headBytes - tailBytes);
            if (kept == 0 && editing)
                return Invalid;
            text.remove(insertion->start + kept, inserted.size() - kept);
            pos = static_cast<int>(insertion->start + kept);
            return Acceptable;
        }
    }
    // Not an insertion into the text seen last. An edit is refused whole;
    // a new text is cut to its longest start that fits.
    if (editing)
        return Invalid;
    text.truncate(FittingLength(toCodePage, text, Budget(maxBytes_)));
    pos = static_cast<int>(text.size());
    return Acceptable;
}

void LimitFieldBytes(QLineEdit* edit, int maxBytes) {
    auto* previous = qobject_cast<const ByteLimitValidator*>(edit->validator());
    auto* validator = new ByteLimitValidator(maxBytes, edit);
    edit->setValidator(validator);
    if (previous && previous->parent() == edit)
        delete previous;

    Utf16Cp932Encoder toCodePage;
    QString text = edit->text();
    text.truncate(FittingLength(toCodePage, text, Budget(maxBytes)));
    // setText clears the undo history even when the text stays the same.
    edit->setText(text);
}

}  // namespace kelvaro
