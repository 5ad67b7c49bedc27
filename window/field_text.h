// The text of the edit fields as the engine reads it: code page 932 bytes
// (Windows-31J), and a validator that keeps a field within a byte budget.
// The rules themselves (limits, what a field takes) are kelvaro::FieldRules,
// shared with kelvaro-cli and the web page.
#pragma once

#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QValidator>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kelvaro/field_rules.h"

class QLineEdit;

namespace kelvaro {

// The code page 932 bytes of `text`, or nullopt when a character has no code
// there (for instance "é", anything outside the BMP, a lone surrogate).
// Characters the code page shares one code for all convert: "〜" and "～" both
// give 81 60, "¥" gives 5C.
std::optional<std::string> ToCp932(const QString& text);

// The text code page 932 `bytes` stand for; a byte that starts no valid code
// becomes U+FFFD.
QString FromCp932(std::string_view bytes);

// The field's text as code page 932 bytes, under the field's rules (its
// byte limit when LimitFieldBytes gave it one). Throws std::runtime_error
// when the text holds a character the field refuses; a field limited by
// LimitFieldBytes never does.
std::string FieldTextBytes(const QLineEdit& edit);

// What an edit left out: every reason (1 << Refusal), and the first few
// different characters without a code; `some` when it was more than one
// character and the field kept something or left out more than one (a
// paste, rather than one key).
struct LeftOut {
    unsigned reasons = 0;
    QStringList noCode;
    bool some = false;

    bool Left(Refusal why) const { return (reasons & (1u << static_cast<unsigned>(why))) != 0; }
};

// Keeps a line edit's text on one line, representable in code page 932 and within
// maxBytes bytes (a double-byte character counts two; kNoByteLimit for none).
// An insertion, whether one typed character or a paste, drop or input method
// commit, is kept as typing its characters one by one would keep it
// (FieldRules::Insert): up to a line break or a NUL, without the characters
// that have no code or would pass the limit; when none of it fits, the edit is refused
// and the field stays as it was, undo history included. When only part of it
// fits, the text is rewritten, and QLineEdit then starts a new undo history
// (and reports the field unmodified). setText keeps the longest acceptable
// start of the text. The final text is always Acceptable.
//
// The validator follows one edit's text, so it belongs to that edit: install
// it with LimitFieldBytes, which also sets the edit's maxLength to what the
// field looks at of an insertion (InsertionUnitsSeen).
class ByteLimitValidator : public QValidator {
    Q_OBJECT

public:
    // Opens the code page conversion once, for every key to come; throws
    // std::runtime_error when the C library lacks it.
    ByteLimitValidator(std::size_t maxBytes, QLineEdit* edit);

    // Never throws: a failure (memory) answers Invalid, so the edit is
    // refused and the field stays as it was.
    State validate(QString& text, int& pos) const noexcept override;

    std::size_t maxBytes() const { return maxBytes_; }

    // The UTF-16 units of the longest start of `text` the field takes.
    qsizetype FittingLength(QStringView text) const;

signals:
    // An edit was refused whole or kept only in part; `why` says what
    // stopped it. Emitted from inside validate(), while the line edit is
    // changing its text: connect with Qt::QueuedConnection.
    void inputRefused(kelvaro::Refusal why);
    // The same, with all that was left out (emitted right after it).
    void inputLeftOut(const kelvaro::LeftOut& what);

private:
    State Check(QString& text, int& pos) const;
    void Refused(const Kept& kept) const;

    std::size_t maxBytes_;
    QPointer<QLineEdit> edit_;
    QString last_;  // the edit's text after its last change, which fits
    // validate() is const, yet the rules keep a converter with a state.
    mutable FieldRules rules_;
};

// Installs a ByteLimitValidator on `edit` (owned by the edit, replacing one
// installed before) and cuts the present text to fit. It also clears the
// edit's undo history, which could otherwise bring back a longer text.
// `maxBytes` is one of the fields' limits (kKeyword1MaxBytes, ...).
void LimitFieldBytes(QLineEdit* edit, std::size_t maxBytes);

}  // namespace kelvaro

Q_DECLARE_METATYPE(kelvaro::Refusal)
Q_DECLARE_METATYPE(kelvaro::LeftOut)
