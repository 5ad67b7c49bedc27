// What a field takes of a text, the one rule the window, kelvaro-cli and the
// web page apply: the same text gives the same bytes, or the same refusal,
// in every front, so the same keywords give the same password everywhere.
//
// A field holds one line of code page 932 text within a byte limit (a
// double-byte character counts two). Texts arrive as UTF-16, the form Qt
// and JavaScript keep them in; a surrogate pair is one character.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "kelvaro/cp932.h"

namespace kelvaro {

// The fields' limits in code page 932 bytes.
inline constexpr std::size_t kNoByteLimit = std::numeric_limits<std::size_t>::max();
inline constexpr std::size_t kKeyword1MaxBytes = 32;
inline constexpr std::size_t kKeyword2MaxBytes = 8;
inline constexpr std::size_t kLengthMaxBytes = 2;
inline constexpr std::size_t kImagePwdMaxBytes = 32;
inline constexpr std::size_t kRandomPwdMaxBytes = kNoByteLimit;

// Why a field stops taking a text at some character.
enum class Refusal {
    kNone,       // it takes the whole text
    kLineBreak,  // CR or LF: a field holds one line
    kNul,        // U+0000: shown as nothing, it could never be typed again
    kNoCode,     // no code in code page 932 ("é", an emoji, a lone surrogate)
    kTooLong,    // the character would pass the byte limit
};

// The start of a text that a field takes: `units` UTF-16 units making
// `bytes` code page 932 bytes. `stop` says why it ends there, and
// `character` is the 0-based position, counted in characters, of the
// character it stopped at (the text's character count when it took all).
struct Fit {
    std::size_t units = 0;
    std::size_t bytes = 0;
    Refusal stop = Refusal::kNone;
    std::size_t character = 0;
};

// A field's whole text as bytes, or why it cannot be one.
struct FieldBytes {
    std::optional<std::string> bytes;  // set when `refusal` is kNone
    Refusal refusal = Refusal::kNone;
    std::size_t character = 0;  // 0-based position of the first refused character
};

// Holds one encoder, so that a field checks every key without opening a
// converter. Construction throws when the code page is unavailable; no
// other member throws but for memory exhaustion.
class FieldRules {
public:
    FieldRules() = default;

    // The longest start of `text` the field takes within `budget` bytes:
    // character by character, up to the first line break, NUL, character
    // without a code, or character that would pass the budget.
    Fit Take(std::u16string_view text, std::size_t budget);

    // The whole text as the field's bytes, or the first character that makes
    // it fail. A text past the limit fails at the first character that does
    // not fit. For keywords: no copy of the text is left behind, in this
    // object's converter, on the stack or in freed memory, but the result.
    FieldBytes ToFieldBytes(std::u16string_view text, std::size_t maxBytes);

    // Overwrites what the converter keeps of the texts that Take and Insert
    // looked at (they leave it, to stay quick for every key).
    void Scrub() noexcept { encoder_.Scrub(); }

    // An insertion (a typed character, a paste, a drop, an input method's
    // commit) between `head` and `tail`, which stay: how much of `inserted`
    // the field keeps. It keeps the longest start that `Take` allows within
    // the bytes head and tail leave free. When head and tail alone do not
    // fit (or hold a refused character), nothing is kept and `stop` says why.
    Fit Insert(std::u16string_view head, std::u16string_view inserted, std::u16string_view tail, std::size_t maxBytes);

private:
    Utf16Cp932Encoder encoder_;
};

}  // namespace kelvaro
