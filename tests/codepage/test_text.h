// Bytes written as hex in the code page tables, and the UTF-16 texts the
// code page tests share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvaro::testing {

inline std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

inline std::string FromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        bytes += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    }
    return bytes;
}

inline const std::u16string kEmoji = u"\U0001F600";      // a surrogate pair
inline const std::u16string kHigh(1, char16_t{0xD83D});  // its halves alone
inline const std::u16string kLow(1, char16_t{0xDE00});

}  // namespace kelvaro::testing
