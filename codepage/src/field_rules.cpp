#include "kelvaro/field_rules.h"

#include <algorithm>

namespace kelvaro {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The UTF-16 units of the character at `i`: a surrogate pair is one.
std::size_t CharacterUnits(std::u16string_view text, std::size_t i) {
    return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

// Take, appending the bytes taken to `out` when it is given.
Fit TakeInto(Utf16Cp932Encoder& encoder, std::u16string_view text, std::size_t budget, std::string* out) {
    Fit fit;
    while (fit.units < text.size()) {
        const char16_t c = text[fit.units];
        if (c == u'\n' || c == u'\r') {
            fit.stop = Refusal::kLineBreak;
            return fit;
        }
        if (c == u'\0') {
            fit.stop = Refusal::kNul;
            return fit;
        }
        char code[2];
        // A character outside the BMP (a pair) has no code, and neither has
        // a lone surrogate; EncodeChar refuses both halves.
        const std::size_t bytes = CharacterUnits(text, fit.units) == 1 ? encoder.EncodeChar(c, code) : 0;
        if (bytes == 0) {
            fit.stop = Refusal::kNoCode;
            return fit;
        }
        if (bytes > budget - fit.bytes) {
            fit.stop = Refusal::kTooLong;
            return fit;
        }
        if (out)
            out->append(code, bytes);
        fit.bytes += bytes;
        fit.units += 1;
        fit.character += 1;
    }
    return fit;
}

}  // namespace

Fit FieldRules::Take(std::u16string_view text, std::size_t budget) {
    return TakeInto(encoder_, text, budget, nullptr);
}

FieldBytes FieldRules::ToFieldBytes(std::u16string_view text, std::size_t maxBytes) {
    FieldBytes result;
    std::string bytes;
    // Room for every code at once: the bytes may be a keyword, and a string
    // that grows leaves copies of it in freed memory.
    bytes.reserve(text.size() * 2);
    const Fit fit = TakeInto(encoder_, text, maxBytes, &bytes);
    if (fit.stop != Refusal::kNone) {
        result.refusal = fit.stop;
        result.character = fit.character;
        std::fill(bytes.begin(), bytes.end(), '\0');
        return result;
    }
    result.bytes = std::move(bytes);
    return result;
}

Fit FieldRules::Insert(std::u16string_view head, std::u16string_view inserted, std::u16string_view tail,
                       std::size_t maxBytes) {
    const Fit kept = Take(head, maxBytes);
    if (kept.units != head.size())
        return Fit{0, 0, kept.stop, 0};
    const Fit after = Take(tail, maxBytes - kept.bytes);
    if (after.units != tail.size())
        return Fit{0, 0, after.stop, 0};
    return Take(inserted, maxBytes - kept.bytes - after.bytes);
}

}  // namespace kelvaro
