// The text of the edit fields as the engine reads it: code page 932 bytes
// (Windows-31J), and a validator that keeps a field within a byte budget.
#pragma once

#include <QPointer>
#include <QString>
#include <QValidator>

#include <optional>
#include <string>
#include <string_view>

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

// The field's text as code page 932 bytes. Throws std::runtime_error when the
// text holds a character without a code; a field limited by LimitFieldBytes
// never does.
std::string FieldBytes(const QLineEdit& edit);

// Keeps a line edit's text on one line, representable in code page 932 and within
// maxBytes bytes (a double-byte character counts two; maxBytes <= 0 means no
// byte limit). An insertion, whether one typed character or a paste, drop or
// input method commit, is kept up to its first character that has no code, is
// a line break or a NUL, or would pass the limit; when none of it fits, the
// edit is refused and the field stays as it was, undo history included. When
// only part of it fits, the text is rewritten, and QLineEdit then starts a new
// undo history (and reports the field unmodified). setText keeps the longest
// acceptable start of the text. The final text is always Acceptable.
//
// The validator follows one edit's text, so it belongs to that edit: install
// it with LimitFieldBytes.
class ByteLimitValidator : public QValidator {
    Q_OBJECT

public:
    ByteLimitValidator(int maxBytes, QLineEdit* edit);

    State validate(QString& text, int& pos) const override;

private:
    int maxBytes_;
    QPointer<QLineEdit> edit_;
    QString last_;  // the edit's text after its last change, which fits
};

// Installs a ByteLimitValidator on `edit` (owned by the edit, replacing one
// installed before) and cuts the present text to fit. It also clears the
// edit's undo history, which could otherwise bring back a longer text.
void LimitFieldBytes(QLineEdit* edit, int maxBytes);

}  // namespace kelvaro
