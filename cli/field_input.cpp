#include "field_input.h"

#include <langinfo.h>

#include <cstdio>
#include <string_view>

#include "secret.h"

namespace kelvaro::cli {
namespace {

bool IsUtf8Name(std::string_view codeset) {
    return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}

// glibc's name for the C locale's 7-bit set, and POSIX's.
bool IsAsciiName(std::string_view codeset) { return codeset == "ANSI_X3.4-1968" || codeset == "ASCII"; }

std::string CodePointName(char32_t c, std::string_view utf8, bool quote) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    // Control characters would act on the terminal instead of showing.
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    if (!quote || control)
        return name;
    return std::string(name) + " '" + std::string(utf8) + "'";
}

std::string TooLong(const Field& field, std::size_t bytes, bool allSingle) {
    const std::string count = std::to_string(bytes) + (allSingle ? " characters" : " bytes in code page 932");
    const std::string note = allSingle ? "" : " (a double-byte character counts two)";
    return std::string(field.name) + " is too long: " + count + ", at most " + std::to_string(field.maxBytes) + note;
}

// The length of the valid UTF-8 sequence at the start of `text` and its code
// point, or a length of 0 when it starts with none (a stray or missing
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF).
struct Utf8Char {
    std::size_t length;
    char32_t codePoint;
};

Utf8Char NextUtf8Char(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.empty())
        return {0, 0};
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {1, lead};
    std::size_t length;
    char32_t c;
    char32_t least;  // the smallest value this length may carry
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return {0, 0};
    }
    if (text.size() < length)
        return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {0, 0};
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0};
    return {length, c};
}

}  // namespace

FieldInput::FieldInput() : codeset_(nl_langinfo(CODESET)) {
    utf8_ = IsUtf8Name(codeset_) || IsAsciiName(codeset_);
}

std::optional<std::string> FieldInput::ToUtf8(std::string_view text, const Field& field, std::string& error) {
    if (utf8_)
        return std::string(text);
    Iconv toUtf8("UTF-8", codeset_.c_str());
    std::string out;
    // Room for the longest result (4 UTF-8 bytes a character), so that the
    // conversion never moves the text and leaves a copy in freed memory.
    out.reserve(text.size() * 4 + 64);
    if (toUtf8.Convert(text, out) != Iconv::Result::kDone) {
        Wipe(out);
        error = std::string(field.name) + " is not valid " + codeset_ + " text (the locale's encoding)";
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> FieldInput::ToFieldBytes(std::string_view text, const Field& field, std::string& error) {
    std::optional<std::string> converted = ToUtf8(text, field, error);
    if (!converted)
        return std::nullopt;
    SecretString utf8(std::move(*converted));
    Wipe(*converted);  // a short string's bytes stay in the moved-from object

    // Every character on its own, so that a refusal can name the first bad one.
    std::string_view rest = utf8.view();
    bool allSingle = true;
    while (!rest.empty()) {
        const Utf8Char next = NextUtf8Char(rest);
        if (next.length == 0) {
            error = std::string(field.name) + " is not valid UTF-8 (byte "
                    + std::to_string(utf8.view().size() - rest.size() + 1) + ")";
            return std::nullopt;
        }
        const std::string_view character = rest.substr(0, next.length);
        rest.remove_prefix(next.length);
        if (next.codePoint == 0) {
            error = std::string(field.name) + " holds a NUL character, which the window's field cannot hold";
            return std::nullopt;
        }
        if (next.codePoint == U'\r' || next.codePoint == U'\n') {
            error = std::string(field.name) + " holds a line break inside the line; the field holds one line";
            return std::nullopt;
        }
        std::optional<std::string> bytes = toCodePage_.Encode(character);
        if (!bytes) {
            error = std::string(field.name) + " holds " + CodePointName(next.codePoint, character, utf8_)
                    + ", which code page 932 lacks";
            return std::nullopt;
        }
        allSingle = allSingle && bytes->size() == 1;
        Wipe(*bytes);
    }

    std::optional<std::string> bytes = toCodePage_.Encode(utf8.view());
    if (!bytes) {  // every character converted alone, so this is no fault of the input
        error = std::string(field.name) + ": the conversion to code page 932 failed";
        return std::nullopt;
    }
    if (bytes->size() > static_cast<std::size_t>(field.maxBytes)) {
        error = TooLong(field, bytes->size(), allSingle);
        if (!field.secret)
            error += ": \"" + std::string(text) + "\"";
        Wipe(*bytes);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace kelvaro::cli
