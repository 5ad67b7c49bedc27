// FieldInput on Windows, which has no locale's encoding and no iconv: the
// command line and a console's keywords reach kelvaro-cli as UTF-16 and are
// passed on as UTF-8; piped keywords are bytes in one stated encoding, UTF-8
// unless --input-encoding names code page 932, and text not valid in it is
// refused, never guessed at. Both are decoded here, UTF-8 by its rules and
// code page 932 through the project's own table (the C library's decoding
// on the build machine), never through Windows' conversions.
#include <cctype>
#include <stdexcept>

#include "field_input.h"
#include "kelvaro/cp932.h"
#include "kelvaro/wipe.h"
#include "shown_text.h"

namespace kelvaro::cli {
namespace {

void WipeUnits(std::u16string& text) noexcept {
    text.resize(text.capacity());
    kelvaro::WipeBytes(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

enum class Step { kChar, kInvalid, kCutShort };

// The UTF-8 character at the start of `text` (no overlong form, no
// surrogate, nothing past U+10FFFF): its length and code, or why there is none.
Step Utf8Char(std::string_view text, std::size_t& length, char32_t& code) {
    const auto b0 = static_cast<unsigned char>(text[0]);
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (b0 < 0x80) {
        length = 1;
        code = b0;
        return Step::kChar;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        code = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        code = b0 & 0x0Fu;
        low = b0 == 0xE0 ? 0xA0 : 0x80;
        high = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        code = b0 & 0x07u;
        low = b0 == 0xF0 ? 0x90 : 0x80;
        high = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return Step::kInvalid;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= text.size())
            return Step::kCutShort;
        const auto b = static_cast<unsigned char>(text[k]);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
            return Step::kInvalid;
        code = code << 6 | (b & 0x3Fu);
    }
    return Step::kChar;
}

// UTF-8 `text` into `units` (room for one unit a byte); the characters
// before the first invalid one in `characters`. A sequence cut short at the
// end is invalid unless `partial`.
bool Utf8ToUnits(std::string_view text, std::u16string& units, std::size_t& characters, bool partial) {
    std::size_t at = 0;
    units.clear();
    characters = 0;
    while (at < text.size()) {
        std::size_t length = 0;
        char32_t code = 0;
        const Step step = Utf8Char(text.substr(at), length, code);
        if (step == Step::kCutShort && partial)
            return true;
        if (step != Step::kChar)
            return false;
        if (code >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
        at += length;
        ++characters;
    }
    return true;
}

// Code page 932 `text` into `units`: every character is one unit, and a
// byte that starts no code decodes as U+FFFD, which no code stands for. A
// lead byte at the very end is invalid unless `partial`.
bool Cp932ToUnits(std::string_view text, std::u16string& units, std::size_t& characters, bool partial) {
    std::u16string decoded = Cp932ToUtf16(text);
    std::size_t bad = decoded.find(u'\uFFFD');
    const bool ok = bad == std::u16string::npos;
    if (!ok && partial && bad + 1 == decoded.size()) {
        const auto last = static_cast<unsigned char>(text.back());
        if ((last >= 0x81 && last <= 0x9F) || (last >= 0xE0 && last <= 0xFC))
            bad = std::u16string::npos;  // may still be a double-byte code's first half
    }
    characters = bad == std::u16string::npos ? decoded.size() : bad;
    if (bad == std::u16string::npos && ok) {
        units.assign(decoded);
    }
    WipeUnits(decoded);
    return bad == std::u16string::npos;
}

}  // namespace

FieldInput::FieldInput(std::string_view pipeEncoding) {
    std::string name;
    for (char c : pipeEncoding)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "UTF-8" || name == "UTF8") {
        pipe_ = Encoding::kUtf8;
    } else if (name == "CP932" || name == "SHIFT_JIS" || name == "SHIFT-JIS" || name == "SJIS" ||
               name == "WINDOWS-31J") {
        pipe_ = Encoding::kCp932;
    } else {
        throw std::runtime_error("unknown input encoding " + ShownText(pipeEncoding) + " (UTF-8 or CP932)");
    }
    codeset_ = "UTF-8";
}

std::string FieldInput::Quoted(std::string_view text) {
    std::string out = "\"";
    out += ShownText(text);
    out += '"';
    return out;
}

void FieldInput::Scrub() noexcept { rules_.Scrub(); }

std::optional<std::string> FieldInput::ToUnits(std::string_view text, std::u16string& units) {
    std::size_t characters = 0;
    const bool cp932 = current_ == Encoding::kCp932;
    if (cp932 ? Cp932ToUnits(text, units, characters, false) : Utf8ToUnits(text, units, characters, false))
        return std::nullopt;
    WipeUnits(units);
    std::string message = "character " + std::to_string(characters + 1) + " is not valid " +
                          (cp932 ? "CP932 (Shift-JIS)" : "UTF-8") + " text";
    if (current_ == pipe_)
        message += " (the encoding keywords are piped in; --input-encoding names another)";
    return message;
}

bool FieldInput::HasInvalidSequence(std::string_view line, std::size_t& checked) {
    // Checked whole each time (a line is at most 1024 bytes), into a buffer
    // sized once and wiped: the line is a keyword.
    std::u16string units;
    units.reserve(line.size() + 1);
    std::size_t characters = 0;
    const bool valid = current_ == Encoding::kCp932 ? Cp932ToUnits(line, units, characters, true)
                                                    : Utf8ToUnits(line, units, characters, true);
    WipeUnits(units);
    checked = 0;
    return !valid;
}

}  // namespace kelvaro::cli
