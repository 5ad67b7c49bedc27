#include "shown_text.h"

#ifndef _WIN32
#include <langinfo.h>
#endif

#include <cstdio>
#include <cstring>

namespace kelvaro {
namespace {

void AppendHex(std::string& out, unsigned char byte) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += hex;
}

// The length of the valid UTF-8 sequence at the start of `text` (no
// overlong form, no surrogate, nothing past U+10FFFF), or 0.
std::size_t Utf8Length(std::string_view text, char32_t& code) {
    const auto b0 = static_cast<unsigned char>(text[0]);
    std::size_t length;
    char32_t min;
    if (b0 < 0x80) {
        code = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, min = 0x80, code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, min = 0x800, code = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, min = 0x10000, code = b0 & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (b & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// The characters that reorder text on a terminal that shows it in both
// directions (U+202E makes "exe.txt" show as "txt.exe"): the embeddings,
// overrides and isolates and the marks.
bool IsBidiControl(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string ShownText(std::string_view text, bool utf8, std::size_t maxCharacters) {
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < text.size() && characters < maxCharacters) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t code = byte;
        const std::size_t length = utf8 ? Utf8Length(text.substr(i), code) : 1;
        if (length == 0 || (!utf8 && byte >= 0x80)) {
            AppendHex(out, byte);
            i += 1;
        } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            // A C1 control is shown by its code, as the C0 ones are.
            AppendHex(out, static_cast<unsigned char>(code));
            i += length;
        } else if (IsBidiControl(code)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(code));
            out += escaped;
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
        ++characters;
    }
    if (i < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// Windows has no locale's encoding: see shown_text_windows.cpp.
#ifndef _WIN32
std::string ShownText(std::string_view text) {
    return ShownText(text, std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
}
#endif

}  // namespace kelvaro
