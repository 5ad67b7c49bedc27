// libFuzzer target: ReadWholeNumber checked against a plain model of the
// number grammar written here, and ReadPwdLength and ReadKeyNumber checked
// against what that model reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "kelvaro/image_pwd.h"
#include "kelvaro/settings.h"

namespace {

std::string Describe(std::optional<std::int32_t> value) { return value ? std::to_string(*value) : std::string("none"); }

#define CHECK_SAME_NUMBER(actual, expected) \
    CHECK_EQUAL(std::optional<std::int32_t>(actual), std::optional<std::int32_t>(expected), Describe)

// The value of a hexadecimal digit in either case, or -1.
int HexValue(char c) {
    static constexpr std::string_view kDigits = "0123456789abcdef";
    const char folded = (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
    const std::size_t at = kDigits.find(folded);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The grammar step by step over an index, in 64-bit arithmetic:
//   blanks (byte 32 only), then
//   '$' | 'x' | 'X' | "0x" | "0X", one or more hex digits to the end, value <= 0xFFFFFFFF
//   (leading zeros free), the 32-bit pattern read as signed; or
//   an optional '+' or '-', one or more decimal digits to the end, the value within int32.
std::optional<std::int32_t> ModelNumber(std::string_view s) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n && s[i] == ' ')
        ++i;
    if (i == n)
        return std::nullopt;

    std::size_t hexFrom = 0;
    if (s[i] == '$' || s[i] == 'x' || s[i] == 'X') {
        hexFrom = i + 1;
    } else if (s[i] == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hexFrom = i + 2;
    }
    if (hexFrom != 0) {
        if (hexFrom == n)
            return std::nullopt;
        std::int64_t value = 0;
        for (std::size_t j = hexFrom; j < n; ++j) {
            const int digit = HexValue(s[j]);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + digit;
            if (value > 0xFFFFFFFFll)
                return std::nullopt;  // a ninth significant digit
        }
        const std::int64_t asSigned = value >= 0x80000000ll ? value - 0x100000000ll : value;
        return static_cast<std::int32_t>(asSigned);
    }

    std::int64_t sign = 1;
    if (s[i] == '+') {
        ++i;
    } else if (s[i] == '-') {
        sign = -1;
        ++i;
    }
    if (i == n)
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (s[i] - '0');
        if (magnitude > 2147483648ll)
            return std::nullopt;  // past every int32 magnitude
    }
    const std::int64_t value = sign * magnitude;
    if (value < -2147483648ll || value > 2147483647ll)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string HexText(std::int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return buffer;
}

// A few texts whose readings follow from the grammar alone.
void CheckDerivedTexts(std::string_view text, std::optional<std::int32_t> expected) {
    const std::string s(text);
    // Leading blanks never change the reading; a trailing blank or tab always spoils it.
    CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber(" " + s), expected);
    CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber("   " + s), expected);
    CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber(s + " "), std::nullopt);
    CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber("\t" + s), std::nullopt);
    CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber(s + "\t"), std::nullopt);
    if (!expected)
        return;

    // A number, written again in each notation, reads back the same.
    const std::int32_t v = *expected;
    CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber(std::to_string(v)), v);
    const std::int64_t wide = v;
    const std::string magnitude = std::to_string(wide < 0 ? -wide : wide);
    CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber((wide < 0 ? "-000" : "+000") + magnitude), v);
    CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber("$" + HexText(v)), v);
    CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber("0x0000" + HexText(v)), v);
    CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber("X" + HexText(v)), v);
    // A sign never goes in front of a hexadecimal prefix.
    CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber("-$" + HexText(v)), std::nullopt);
}

// Texts near the edges of each range, picked by the input's first byte, so the
// limits are tried on every run and not only when the fuzzer happens to
// build a ten-digit number.
void CheckEdges(std::string_view text) {
    const std::int64_t offset = text.empty() ? 0 : static_cast<std::int64_t>(static_cast<unsigned char>(text[0])) - 128;
    // The int32 limits, and 2^32 where 32-bit arithmetic would wrap.
    const std::int64_t decimals[] = {2147483647 + offset, -2147483648ll + offset, 4294967296ll + offset,
                                     -4294967296ll + offset};
    for (const std::int64_t value : decimals) {
        const std::string written = std::to_string(value);
        kelvaro::fuzz::g_input = written;
        CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber(written), ModelNumber(written));
    }
    char hex[32];
    std::snprintf(hex, sizeof hex, "$%llX", static_cast<unsigned long long>(0xFFFFFFFFll + offset));
    kelvaro::fuzz::g_input = hex;
    CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber(hex), ModelNumber(hex));
    kelvaro::fuzz::g_input = text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kelvaro::fuzz::g_input = text;
    const std::optional<std::int32_t> expected = ModelNumber(text);

    CHECK_SAME_NUMBER(kelvaro::ReadWholeNumber(text), expected);
    CheckDerivedTexts(text, expected);
    CheckEdges(text);

    // The length: unreadable gives 8, otherwise held to 4..16, shown in plain decimal.
    const kelvaro::PwdLength length = kelvaro::ReadPwdLength(text);
    const std::int64_t wanted = !expected ? 8 : *expected < 4 ? 4 : *expected > 16 ? 16 : *expected;
    CHECK(length.length == wanted);
    CHECK(length.length >= 4 && length.length <= 16);
    CHECK(length.text == std::to_string(wanted));

    // Keyword2: the pattern as the seed and the text kept, or 0 and "0".
    const kelvaro::KeyNumber key = kelvaro::ReadKeyNumber(text);
    if (expected) {
        CHECK(key.seed == static_cast<std::uint32_t>(*expected));
        CHECK(key.text == text);
    } else {
        CHECK(key.seed == 0);
        CHECK(key.text == "0");
    }
    return 0;
}
