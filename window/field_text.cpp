#include "field_text.h"

#include <QLineEdit>

#include "kelvaro/cp932.h"
#include "kelvaro/wipe.h"

#include <algorithm>
#include <stdexcept>

namespace kelvaro {
namespace {

std::u16string_view Units(QStringView text) { return {text.utf16(), static_cast<std::size_t>(text.size())}; }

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
    return toCodePage.Encode(Units(text));
}

QString FromCp932(std::string_view bytes) {
    // The text may be a password: the intermediate copy is wiped.
    std::u16string units = Cp932ToUtf16(bytes);
    QString text = QString::fromStdU16String(units);
    units.resize(units.capacity());
    WipeBytes(units.data(), units.size() * sizeof(char16_t));
    return text;
}

std::string FieldTextBytes(const QLineEdit& edit) {
    const auto* limit = qobject_cast<const ByteLimitValidator*>(edit.validator());
    FieldRules rules;
    auto result = rules.ToFieldBytes(Units(edit.text()), limit ? limit->maxBytes() : kNoByteLimit);
    if (!result.bytes)
        throw std::runtime_error("field '" + edit.objectName().toStdString() + "' holds a text it cannot take");
    std::string bytes = std::move(*result.bytes);
    Wipe(*result.bytes);  // a moved-from short text keeps its bytes in place
    return bytes;
}

ByteLimitValidator::ByteLimitValidator(std::size_t maxBytes, QLineEdit* edit)
    : QValidator(edit), maxBytes_(maxBytes), edit_(edit) {
    if (edit) {
        last_ = edit->text();
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { last_ = text; });
    }
}

QValidator::State ByteLimitValidator::validate(QString& text, int& pos) const noexcept {
    // validate() runs inside QLineEdit: nothing may unwind through it.
    try {
        return Check(text, pos);
    } catch (...) {
        return Invalid;
    }
}

QValidator::State ByteLimitValidator::Check(QString& text, int& pos) const {
    // An edit (typing, paste, drop, input method, QLineEdit::insert) that
    // gets Invalid is undone by the line edit, its undo history intact, and
    // it leaves the edit modified. setText leaves it unmodified and would
    // keep a text found Invalid, so that one is always rewritten. (An edit
    // that happens to leave it unmodified, after setModified(false) and
    // undo, is rewritten too, which also ends within the limit.) Rewriting
    // makes the line edit drop its undo history, so it is only done when
    // part of the insertion is kept.
    const bool editing = edit_ && edit_->isModified();

    // A key, a paste: the text seen last with something inserted. Judging
    // the insertion converts the whole text once, which also tells whether
    // the text fits as it is.
    if (const auto insertion = FindInsertion(last_, text, pos)) {
        const QStringView head = QStringView(text).left(insertion->start);
        const QStringView inserted = QStringView(text).mid(insertion->start, insertion->end - insertion->start);
        const QStringView tail = QStringView(text).mid(insertion->end);
        const Fit kept = rules_.Insert(Units(head), Units(inserted), Units(tail), maxBytes_);
        if (kept.stop == Refusal::kNone)
            return Acceptable;
        if (editing)
            Refused(kept.stop);
        // Nothing kept: an edit is refused whole. A new text keeps its
        // start and end, unless they (which came from a text that fit) no
        // longer fit themselves.
        const bool aroundFits =
            kept.units > 0 ||
            (!editing && rules_.Insert(Units(head), {}, Units(tail), maxBytes_).stop == Refusal::kNone);
        if (kept.units == 0 && editing)
            return Invalid;
        if (aroundFits) {
            const auto keptUnits = static_cast<qsizetype>(kept.units);
            text.remove(insertion->start + keptUnits, inserted.size() - keptUnits);
            pos = static_cast<int>(insertion->start + keptUnits);
            return Acceptable;
        }
    }
    // Not an insertion into the text seen last. An edit is refused whole;
    // a new text is cut to its longest start that fits.
    const Fit whole = rules_.Take(Units(text), maxBytes_);
    if (whole.stop == Refusal::kNone)
        return Acceptable;
    if (editing) {
        Refused(whole.stop);
        return Invalid;
    }
    text.truncate(static_cast<qsizetype>(whole.units));
    pos = static_cast<int>(text.size());
    return Acceptable;
}

qsizetype ByteLimitValidator::FittingLength(QStringView text) const {
    return static_cast<qsizetype>(rules_.Take(Units(text), maxBytes_).units);
}

void ByteLimitValidator::Refused(Refusal why) const {
    if (why == Refusal::kNone)
        return;
    // QValidator makes validate() const; the validator itself never is (the
    // line edit owns it, made by new), so emitting through it is sound.
    emit const_cast<ByteLimitValidator*>(this)->inputRefused(why);
}

void LimitFieldBytes(QLineEdit* edit, std::size_t maxBytes) {
    auto* previous = qobject_cast<const ByteLimitValidator*>(edit->validator());
    auto* validator = new ByteLimitValidator(maxBytes, edit);
    edit->setValidator(validator);
    if (previous && previous->parent() == edit)
        delete previous;
    // setText validates only a text that changes, so cut it here. It
    // clears the undo history even when the text stays the same.
    QString text = edit->text();
    text.truncate(validator->FittingLength(text));
    edit->setText(text);
}

}  // namespace kelvaro
