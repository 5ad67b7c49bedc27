// The rest of cp932.h for builds whose C library has no CP932 and that need
// more than the web page's module (Windows): UTF-8 to code page 932 through
// the table, and code page 932 back to text through the decoding tables the
// build generated from the C library's CP932 on the build machine, so that
// both give what the iconv implementation gives.
#include <cstddef>

#include "cp932_decode_data.h"
#include "kelvaro/cp932.h"
#include "kelvaro/wipe.h"

namespace kelvaro {
namespace {

// Strict UTF-8: no overlong form, no surrogate, nothing past U+10FFFF, no
// sequence cut short. Characters past the BMP, which code page 932 has no
// code for, are refused too. Returns false for any of these.
bool Utf8ToBmp(std::string_view text, std::u16string& out) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned b = static_cast<unsigned char>(text[i]);
        unsigned c;
        std::size_t n;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F;
            n = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            n = 3;
        } else {
            return false;  // a continuation byte first, C0, C1, or a character past the BMP (F0..F4) or none (F5..)
        }
        if (text.size() - i < n)
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = c << 6 | (next & 0x3F);
        }
        if ((n == 3 && c < 0x800) || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out.push_back(static_cast<char16_t>(c));
        i += n;
    }
    return true;
}

void WipeUnits(std::u16string& text) {
    text.resize(text.capacity());
    WipeBytes(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

}  // namespace

struct Utf8Cp932Encoder::State {};

Utf8Cp932Encoder::Utf8Cp932Encoder() = default;
Utf8Cp932Encoder::~Utf8Cp932Encoder() = default;

// Nothing is kept between texts.
void Utf8Cp932Encoder::Scrub() noexcept {}

std::optional<std::string> Utf8Cp932Encoder::Encode(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());  // never more units than bytes: no reallocation leaves a copy
    std::optional<std::string> out;
    if (Utf8ToBmp(text, units)) {
        Utf16Cp932Encoder toCodePage;
        out = toCodePage.Encode(units);
    }
    WipeUnits(units);
    return out;
}

std::u16string Cp932ToUtf16(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());  // at most one unit a byte: no reallocation leaves a copy
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned b = static_cast<unsigned char>(bytes[i]);
        const int slot =
            i + 1 < bytes.size() ? cp932_decode::DoubleSlot(b, static_cast<unsigned char>(bytes[i + 1])) : -1;
        if (slot >= 0 && cp932_decode::kDouble[slot] != cp932_decode::kNone) {
            text.push_back(cp932_decode::kDouble[slot]);
            ++i;
        } else {
            text.push_back(cp932_decode::kSingle[b]);
        }
    }
    return text;
}

}  // namespace kelvaro
