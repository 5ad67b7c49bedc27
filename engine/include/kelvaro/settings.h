// Generation settings: the character pool, the password length and the one
// rule by which the engine reads a number typed into a field.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelvaro/field_table.h"

namespace kelvaro {

struct CharPoolResult;
// Never empty: with no class chosen the digits are taken.
CharPoolResult MakeCharPool(bool upper, bool lower, bool digits);

// The characters a password may use, in pool order: 'A'..'Z', then 'a'..'z',
// then '0'..'9', each class present only when chosen. The order fixes which
// password a sequence of draws yields. Only MakeCharPool makes one, so a pool
// is never empty: every position a rule maps a draw to exists.
class CharPool {
public:
    int size() const { return size_; }
    char operator[](int position) const { return chars_[static_cast<std::size_t>(position)]; }
    std::string_view view() const { return {chars_.data(), static_cast<std::size_t>(size_)}; }
    // Only the digits-only pool has a size that is a multiple of ten.
    bool digitsOnly() const { return size_ % 10 == 0; }

private:
    CharPool() = default;
    friend CharPoolResult MakeCharPool(bool upper, bool lower, bool digits);

    std::array<char, 62> chars_{};
    int size_ = 0;
};

struct CharPoolResult {
    CharPool pool;
    bool digits;  // the digits switch after building: forced on when no class was chosen
};

// Reads a field's 8-bit text as a signed 32-bit number: leading blanks (byte 32
// only), then '$', 'x', 'X' or a leading "0x"/"0X" and up to eight significant
// hexadecimal digits, or an optional sign and decimal digits, running to the
// end of the text. Anything else is no number.
std::optional<std::int32_t> ReadWholeNumber(std::string_view text);

struct PwdLength {
    int length;        // 4..16
    std::string text;  // what the length field is to show: the length in plain decimal
};

// An unreadable text gives 8; a number is held to 4..16.
PwdLength ReadPwdLength(std::string_view text);

inline constexpr int kMinPwdLength = 4;
inline constexpr int kMaxPwdLength = 16;
inline constexpr int kDefaultPwdLength = 8;

// The settings both kinds of password are made from, as read from the window.
struct PwdSettings {
    bool upper = true;
    bool lower = true;
    bool digits = true;
    std::string_view lengthText = kDefaultLengthText;
};

}  // namespace kelvaro
