// libFuzzer target: the field rules as the window's validator applies them. A
// field holds a text within its limit (often exactly at it); an insertion
// (a key, a paste, a paste over a selection) goes in at some place. What
// FieldRules::Insert keeps, and what Take and ToFieldBytes say of the result,
// are checked against a slow reference written here: every candidate text
// encoded whole with iconv, the longest one the field takes chosen.
//
// Input layout (missing bytes read as 0):
//   byte 0   the field: bits 0..1 pick the limit (32, 8, 2, none)
//   byte 1   units of the field's text before the limit cuts it, mod 48
//   byte 2   start of the selection, byte 3 its length (both cut to the text)
//   then the field's text and the inserted text, as UTF-16 units (two bytes
//   each, low byte first); a unit from a small alphabet of awkward characters
//   when its high byte is FF.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "kelvaro/cp932.h"
#include "kelvaro/field_rules.h"

namespace {

using kelvaro::FieldRules;
using kelvaro::Fit;
using kelvaro::Refusal;

std::string Number(std::size_t n) { return std::to_string(n); }
std::string Reason(Refusal r) { return std::to_string(static_cast<int>(r)); }
std::string Units(const std::u16string& text) {
    std::string hex;
    for (const char16_t unit : text)
        hex += std::to_string(static_cast<unsigned>(unit)) + " ";
    return hex;
}

// Characters that make fields interesting: line ends, NUL, shared codes,
// half-width katakana, double-byte text, no code, surrogates.
constexpr char16_t kAlphabet[] = {
    u'a',      u'\n',     u'\r',     u'\0',     u'\t',     u'\\',     u'\u00A5', u'\u301C',        u'\uFF5E',
    u'\uFF71', u'\u3042', u'\u6F22', u'\u2460', u'\u9AD9', u'\u00E9', u'\u20AC', char16_t{0xD83D}, char16_t{0xDE00},
    u'\uE000', u'\uFEFF'};

// The reference: a text the field takes whole, by converting all of it at
// once, or nothing.
std::optional<std::string> Reference(kelvaro::Utf16Cp932Encoder& encoder, std::u16string_view text,
                                     std::size_t maxBytes) {
    if (text.find_first_of(std::u16string_view(u"\n\r\0", 3)) != std::u16string_view::npos)
        return std::nullopt;
    auto bytes = encoder.Encode(text);
    if (!bytes || bytes->size() > maxBytes)
        return std::nullopt;
    return bytes;
}

// Why the field stops at character `c`, the rest before it fitting.
Refusal ReferenceStop(kelvaro::Utf16Cp932Encoder& encoder, char16_t c) {
    if (c == u'\n' || c == u'\r')
        return Refusal::kLineBreak;
    if (c == u'\0')
        return Refusal::kNul;
    if (!encoder.Encode(std::u16string_view(&c, 1)))
        return Refusal::kNoCode;
    return Refusal::kTooLong;
}

// The longest start of `text` the field takes, by trying every length.
std::size_t ReferenceTake(kelvaro::Utf16Cp932Encoder& encoder, std::u16string_view text, std::size_t maxBytes) {
    std::size_t units = 0;
    while (units < text.size() && Reference(encoder, text.substr(0, units + 1), maxBytes))
        ++units;
    return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelvaro::fuzz::g_input = std::string_view(reinterpret_cast<const char*>(data), size);
    auto byteAt = [&](std::size_t i) -> std::uint8_t { return i < size ? data[i] : 0; };
    constexpr std::size_t kLimits[] = {kelvaro::kKeyword1MaxBytes, kelvaro::kKeyword2MaxBytes, kelvaro::kLengthMaxBytes,
                                       kelvaro::kRandomPwdMaxBytes};
    const std::size_t maxBytes = kLimits[byteAt(0) & 3];
    const std::size_t fieldUnits = byteAt(1) % 48;

    std::u16string units;
    for (std::size_t i = 4; i + 1 < size && units.size() < 160; i += 2) {
        const std::uint8_t low = data[i], high = data[i + 1];
        units += high == 0xFF ? kAlphabet[low % std::size(kAlphabet)] : static_cast<char16_t>(low | high << 8);
    }
    const std::u16string_view all = units;

    kelvaro::Utf16Cp932Encoder encoder;
    FieldRules rules;

    // The field's text: the longest start of the first units that it takes,
    // as a validator leaves it after any edit.
    const std::u16string_view typed = all.substr(0, std::min(fieldUnits, all.size()));
    const std::size_t taken = ReferenceTake(encoder, typed, maxBytes);
    const Fit take = rules.Take(typed, maxBytes);
    CHECK_EQUAL(take.units, taken, Number);
    CHECK_EQUAL(take.character, taken, Number);
    if (taken < typed.size())
        CHECK_EQUAL(take.stop, ReferenceStop(encoder, typed[taken]), Reason);
    else
        CHECK_EQUAL(take.stop, Refusal::kNone, Reason);
    const std::u16string field(typed.substr(0, taken));
    const auto fieldBytes = Reference(encoder, field, maxBytes);
    CHECK(fieldBytes.has_value());
    CHECK_EQUAL(take.bytes, fieldBytes->size(), Number);

    const auto whole = rules.ToFieldBytes(typed, maxBytes);
    CHECK(whole.bytes.has_value() == (taken == typed.size()));
    if (whole.bytes)
        CHECK_EQUAL(*whole.bytes, *Reference(encoder, typed, maxBytes), std::string);
    else
        CHECK(whole.refusal == take.stop && whole.character == taken);

    // An insertion over a selection (empty: at the cursor).
    const std::size_t start = std::min<std::size_t>(byteAt(2), field.size());
    const std::size_t end = std::min<std::size_t>(start + byteAt(3), field.size());
    const std::u16string head = field.substr(0, start), tail = field.substr(end);
    const std::u16string_view inserted = all.substr(typed.size());

    std::u16string keptUnits(inserted.size(), u'\0');
    const kelvaro::Kept kept = rules.Insert(head, inserted, tail, maxBytes, keptUnits.data());
    keptUnits.resize(kept.units);
    // What is left of the field around the insertion always fits; the
    // insertion keeps what typing its characters one by one would, up to
    // a line break or NUL.
    CHECK(kept.aroundFits);
    std::u16string typedKept;
    for (std::size_t i = 0; i < inserted.size();) {
        if (inserted[i] == u'\n' || inserted[i] == u'\r' || inserted[i] == u'\0')
            break;
        const std::size_t characterUnits = i + 1 < inserted.size() && inserted[i] >= 0xD800 && inserted[i] < 0xDC00 &&
                                                   inserted[i + 1] >= 0xDC00 && inserted[i + 1] < 0xE000
                                               ? 2
                                               : 1;
        const std::u16string key(inserted.substr(i, characterUnits));
        if (Reference(encoder, head + typedKept + key + tail, maxBytes))
            typedKept += key;
        i += characterUnits;
    }
    CHECK_EQUAL(keptUnits, typedKept, Units);
    CHECK(kept.reasons == 0 || kept.stop != Refusal::kNone);
    CHECK((kept.reasons == 0) == (keptUnits == inserted));
    const std::u16string result = head + keptUnits + tail;
    const auto resultBytes = Reference(encoder, result, maxBytes);
    CHECK(resultBytes.has_value());
    CHECK_EQUAL(
        kept.bytes + fieldBytes->size(),
        resultBytes->size() + Reference(encoder, field.substr(start, end - start), kelvaro::kNoByteLimit)->size(),
        Number);
    // The field's rules take the result whole.
    const auto resultRules = rules.ToFieldBytes(result, maxBytes);
    CHECK(resultRules.bytes.has_value());
    CHECK_EQUAL(*resultRules.bytes, *resultBytes, std::string);
    return 0;
}
