#include "kelvaro/settings.h"

#include <algorithm>
#include <cstring>

namespace kelvaro {
namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// One or more hexadecimal digits to the end; at most eight significant ones.
std::optional<std::int32_t> ReadHex(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0 || value > 0x0FFFFFFFu)
            return std::nullopt;
        value = value * 16u + static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(value);  // the bit pattern, taken as signed
}

// One or more decimal digits to the end, within -2147483648..2147483647.
std::optional<std::int32_t> ReadDecimal(std::string_view digits, bool negative) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t magnitude = 0;
    for (char c : digits) {
        if (!IsDecimalDigit(c) || magnitude > 214748364u)
            return std::nullopt;
        magnitude = magnitude * 10u + static_cast<std::uint32_t>(c - '0');
    }
    if (magnitude > (negative ? 2147483648u : 2147483647u))
        return std::nullopt;
    // Negating in unsigned arithmetic keeps -2147483648 representable.
    return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
}

}  // namespace

CharPoolResult MakeCharPool(bool upper, bool lower, bool digits) {
    static constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
    static constexpr std::string_view kDigits = "0123456789";
    CharPoolResult result{CharPool(), digits};
    // Whole classes copied in: a character loop is not unrolled at the web
    // page's size-first optimisation, and costs there more than the password.
    std::size_t size = 0;
    const auto append = [&](std::string_view chars) {
        std::memcpy(result.pool.chars_.data() + size, chars.data(), chars.size());
        size += chars.size();
    };
    if (upper)
        append(kUpper);
    if (lower)
        append(kLower);
    if (digits || size == 0) {
        append(kDigits);
        result.digits = true;
    }
    result.pool.size_ = static_cast<int>(size);
    return result;
}

std::optional<std::int32_t> ReadWholeNumber(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (text.empty())
        return std::nullopt;

    const char first = text[0];
    if (first == '$' || first == 'x' || first == 'X')
        return ReadHex(text.substr(1));
    if (first == '0' && text.size() >= 2 && (text[1] == 'x' || text[1] == 'X'))
        return ReadHex(text.substr(2));
    if (first == '+' || first == '-')
        return ReadDecimal(text.substr(1), first == '-');
    return ReadDecimal(text, false);
}

PwdLength ReadPwdLength(std::string_view text) {
    const std::optional<std::int32_t> value = ReadWholeNumber(text);
    const int length = value ? std::clamp<std::int32_t>(*value, kMinPwdLength, kMaxPwdLength) : kDefaultPwdLength;
    return {length, std::to_string(length)};
}

}  // namespace kelvaro
