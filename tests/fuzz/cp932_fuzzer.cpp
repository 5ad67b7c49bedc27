// libFuzzer target: code page 932 both ways. The input is read once as code
// page 932 bytes and once as UTF-16 text; each conversion is checked against
// the code page's byte structure (written here, independently of iconv) and
// against the other direction: decoding an encoded text gives the text back,
// unless it holds one of the characters that share a code with another.
//
// Input layout: byte 0 sets the buffer size the text is encoded in, in runs
// (1 + byte mod 64 bytes, at least 2); the rest is the bytes or the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "kelvaro/cp932.h"

namespace {

using kelvaro::Cp932ToUtf16;
using kelvaro::Utf16Cp932Encoder;

std::string Hex(const std::string& bytes) {
    std::string out;
    char digits[4];
    for (const char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += digits;
    }
    return out;
}

std::string Units(const std::u16string& text) {
    std::string out;
    char digits[8];
    for (const char16_t c : text) {
        std::snprintf(digits, sizeof digits, "%04X ", static_cast<unsigned>(c));
        out += digits;
    }
    return out;
}

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The characters whose code decodes to another character: ¥ and \ share 5C,
// ‾ and ~ 7E, 〜 and ～ 81 60, and so on. Encoding them and decoding the
// result gives the other one.
bool SharesItsCode(char16_t c) {
    for (const char16_t shared :
         {u'\u00A2', u'\u00A3', u'\u00A5', u'\u00AC', u'\u2014', u'\u2016', u'\u203E', u'\u2212', u'\u301C'})
        if (c == shared)
            return true;
    return false;
}

// The code of one character, checked against the code page's layout: ASCII
// is itself, half-width katakana one byte A1..DF, the rest a lead and a
// trail byte (but for two that share an ASCII code).
void CheckCharacterCode(char16_t c, const char* code, std::size_t n) {
    CHECK(n == 1 || n == 2);
    const auto first = static_cast<unsigned char>(code[0]);
    if (c < 0x80) {
        CHECK(n == 1 && first == c);
    } else if (c >= 0xFF61 && c <= 0xFF9F) {
        CHECK(n == 1 && first == c - 0xFEC0);
    } else if (n == 1) {
        // ¥ and ‾ take the codes of \ and ~.
        CHECK((c == u'\u00A5' && first == 0x5C) || (c == u'\u203E' && first == 0x7E));
    } else {
        CHECK(IsLead(first) && IsTrail(static_cast<unsigned char>(code[1])));
    }
}

void CheckDecode(const std::string& bytes) {
    const std::u16string text = Cp932ToUtf16(bytes);
    // One character per code, U+FFFD per byte that starts none; nothing
    // outside the BMP.
    CHECK(text.size() <= bytes.size());
    CHECK(std::none_of(text.begin(), text.end(), IsSurrogate));
    if (text.find(u'\uFFFD') != std::u16string::npos)
        return;
    // Every byte belonged to a code: count the codes by the layout.
    std::size_t codes = 0;
    for (std::size_t i = 0; i < bytes.size(); ++codes)
        i += IsLead(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
    CHECK_EQUAL(text.size(), codes, std::to_string);
    // Encoding gives codes of the same lengths (where a character has two
    // codes, the one kept is as long), and those decode to the same text.
    Utf16Cp932Encoder encoder;
    const auto again = encoder.Encode(text);
    CHECK(again.has_value());
    CHECK_EQUAL(again->size(), bytes.size(), std::to_string);
    CHECK_EQUAL(Cp932ToUtf16(*again), text, Units);
}

void CheckEncode(const std::u16string& text, std::size_t runBuffer) {
    Utf16Cp932Encoder encoder;
    const auto bytes = encoder.Encode(text);

    // Character by character: the same bytes, or a character without a code.
    std::string joined;
    bool refused = false;
    for (const char16_t c : text) {
        char code[2];
        const std::size_t n = encoder.EncodeChar(c, code);
        if (n == 0) {
            refused = true;
            break;
        }
        CheckCharacterCode(c, code, n);
        // One character's code decodes to that character, or to the one it
        // shares the code with.
        const std::u16string back = Cp932ToUtf16(std::string(code, n));
        CHECK(back.size() == 1 && (back[0] == c || SharesItsCode(c)));
        joined.append(code, n);
    }
    CHECK(refused == !bytes.has_value());
    CHECK(!std::any_of(text.begin(), text.end(), IsSurrogate) || refused);

    // In runs through a small buffer: the same bytes, up to the first
    // character without a code.
    std::string runs;
    std::u16string_view rest = text;
    char buffer[64];
    for (;;) {
        const std::size_t n = encoder.EncodeRun(rest, buffer, runBuffer);
        CHECK(n <= runBuffer);
        runs.append(buffer, n);
        if (n == 0)
            break;
    }
    CHECK_EQUAL(Hex(runs), Hex(joined), std::string);
    CHECK(rest.empty() == !refused);

    if (!bytes)
        return;
    CHECK_EQUAL(Hex(*bytes), Hex(joined), std::string);
    const std::u16string decoded = Cp932ToUtf16(*bytes);
    if (std::none_of(text.begin(), text.end(), SharesItsCode))
        CHECK_EQUAL(decoded, text, Units);
    else
        CHECK_EQUAL(decoded.size(), text.size(), std::to_string);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelvaro::fuzz::g_input = std::string_view(reinterpret_cast<const char*>(data), size);
    if (size == 0)
        return 0;
    const std::size_t runBuffer = std::max<std::size_t>(2, 1 + data[0] % 64);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckDecode(bytes);

    std::u16string text;
    for (std::size_t i = 1; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    CheckEncode(text, runBuffer);
    return 0;
}
