#include "field_text.h"

#include <QLineEdit>

#include "kelvaro/cp932.h"
#include "kelvaro/wipe.h"

#include <algorithm>
#include <stdexcept>

namespace kelvaro {
namespace {

std::u16string_view Units(QStringView text) { return {text.utf16(), static_cast<std::size_t>(text.size())}; }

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

    // The rule is the field rules' own (every front's). A rewrite, which is
    // rare, is judged again with the kept units written in place, once
    // `text` is its own copy.
    std::u16string_view after = Units(text);
    const std::size_t caret = static_cast<std::size_t>(std::max(pos, 0));
    EditOutcome outcome = rules_.Edit(Units(last_), after, caret, editing, maxBytes_);
    if (outcome.action == EditOutcome::Action::kRewrite) {
        auto* units = reinterpret_cast<char16_t*>(text.data());
        after = {units, static_cast<std::size_t>(text.size())};
        outcome = rules_.Edit(Units(last_), after, caret, editing, maxBytes_, std::nullopt, units);
    }
    if (outcome.tell)
        Refused(outcome.kept);
    switch (outcome.action) {
        case EditOutcome::Action::kAccept:
            return Acceptable;
        case EditOutcome::Action::kRefuse:
            return Invalid;
        case EditOutcome::Action::kRewrite:
            break;
    }
    const auto start = static_cast<qsizetype>(outcome.start);
    const auto kept = static_cast<qsizetype>(outcome.kept.units);
    text.remove(start + kept, static_cast<qsizetype>(outcome.end) - start - kept);
    pos = static_cast<int>(outcome.caret);
    return Acceptable;
}

qsizetype ByteLimitValidator::FittingLength(QStringView text) const {
    return static_cast<qsizetype>(rules_.Take(Units(text), maxBytes_).units);
}

void ByteLimitValidator::Refused(const Kept& kept) const {
    if (kept.reasons == 0)
        return;
    QStringList noCode;
    for (std::size_t i = 0; i < kept.noCodeCount; ++i)
        noCode << QString(reinterpret_cast<const QChar*>(kept.noCode[i].units.data()),
                          static_cast<qsizetype>(kept.noCode[i].size));
    // QValidator makes validate() const; the validator itself never is (the
    // line edit owns it, made by new), so emitting through it is sound.
    emit const_cast<ByteLimitValidator*>(this)->inputRefused(kept.stop);
    emit const_cast<ByteLimitValidator*>(this)->inputLeftOut(
        LeftOut{kept.reasons, noCode, kept.units > 0 || kept.leftOut > 1});
}

void LimitFieldBytes(QLineEdit* edit, std::size_t maxBytes) {
    auto* previous = qobject_cast<const ByteLimitValidator*>(edit->validator());
    auto* validator = new ByteLimitValidator(maxBytes, edit);
    edit->setValidator(validator);
    // The line edit copies what comes in (and keeps an undo step per unit)
    // up to its maxLength before the validator sees it: a paste is cut to
    // what the field looks at first, whatever its size.
    edit->setMaxLength(static_cast<int>(std::min<std::size_t>(InsertionUnitsSeen(maxBytes, 0), 32767)));
    if (previous && previous->parent() == edit)
        delete previous;
    // setText validates only a text that changes, so cut it here. It
    // clears the undo history even when the text stays the same.
    QString text = edit->text();
    text.truncate(validator->FittingLength(text));
    edit->setText(text);
}

}  // namespace kelvaro
