#include "outside_text.h"

#include <cstdio>

namespace kelvaro {
namespace {

std::string Hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", value);
    return text;
}

// The length of the UTF-8 sequence at the start of `bytes` and its code
// point; 0 when it is not a valid, shortest sequence.
std::size_t Utf8Sequence(std::string_view bytes, char32_t& code) {
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    std::size_t length;
    char32_t min;
    if (b0 < 0x80) {
        code = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, code = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, code = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, code = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) != 0x80) return 0;
        code = (code << 6) | (b & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string ShownText(std::string_view bytes, std::size_t maxCharacters) {
    std::string shown;
    std::string_view rest = bytes;
    for (std::size_t characters = 0; !rest.empty(); ++characters) {
        if (characters == maxCharacters) {
            shown += "\u2026 (" + std::to_string(bytes.size()) + " bytes)";
            break;
        }
        char32_t code = 0;
        const std::size_t length = Utf8Sequence(rest, code);
        if (length == 0) {
            shown += Hex(static_cast<unsigned char>(rest[0]));
            rest.remove_prefix(1);
            continue;
        }
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            shown += Hex(static_cast<unsigned>(code));
        else
            shown += rest.substr(0, length);
        rest.remove_prefix(length);
    }
    return shown;
}

}  // namespace kelvaro
