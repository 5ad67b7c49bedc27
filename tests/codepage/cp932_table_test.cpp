// The code page 932 table that stands in for iconv where the C library has
// none (the web page's module): generated at build time from the C library's
// CP932 and read back as the module reads it, it must give iconv's code for
// every BMP character, and the field rules over it must act as over iconv.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <string_view>

#include "kelvaro/cp932.h"
#include "kelvaro/field_rules.h"
#include "kelvaro/iconv.h"

namespace kelvaro {
namespace {

TEST(Cp932Table, EveryBmpCharacterHasIconvsCode) {
    Iconv iconv("CP932", std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE");
    Utf16Cp932Encoder table;
    int coded = 0, differ = 0;
    for (unsigned c = 0; c <= 0xFFFF; ++c) {
        const char16_t unit = static_cast<char16_t>(c);
        std::string_view in(reinterpret_cast<const char*>(&unit), sizeof unit);
        char want[8];
        std::size_t wantSize = iconv.ConvertInto(in, want, sizeof want);
        if (c >= 0xD800 && c <= 0xDFFF)
            wantSize = 0;  // a surrogate alone is no character
        char got[2];
        const std::size_t gotSize = table.EncodeChar(unit, got);
        const bool same = gotSize == wantSize && std::string_view(got, gotSize) == std::string_view(want, wantSize);
        if (!same && ++differ <= 10)
            ADD_FAILURE() << "U+" << std::hex << c << ": table " << gotSize << " bytes, iconv " << wantSize;
        coded += wantSize > 0;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(coded, 9000);  // a C library without CP932's extensions must not pass quietly
}

TEST(Cp932Table, CharactersSharingACode) {
    Utf16Cp932Encoder table;
    const struct {
        std::u16string_view text;
        std::string_view bytes;
    } cases[] = {
        {u"¥", "\x5C"}, {u"\\", "\x5C"},    {u"〜", "\x81\x60"}, {u"～", "\x81\x60"},
        {u"ｱ", "\xB1"}, {u"①", "\x87\x40"}, {u"あ", "\x82\xA0"}, {u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.Encode(c.text), std::string(c.bytes));
    EXPECT_EQ(table.Encode(u"é"), std::nullopt);
    EXPECT_EQ(table.Encode(u"a\xD83D\xDE00"), std::nullopt);
}

TEST(Cp932Table, FieldRulesOverTheTable) {
    FieldRules rules;
    const struct {
        std::u16string_view text;
        std::size_t budget, units;
        Refusal stop;
    } cases[] = {
        {u"abcdefghijklmnopqrstuvwxyz0123456", 32, 32, Refusal::kTooLong},
        {u"ああああああああああああああああ", 32, 16, Refusal::kNone},
        {u"aああああああああああああああああ", 32, 16, Refusal::kTooLong},
        {u"12\n3", 8, 2, Refusal::kLineBreak},
        {std::u16string_view(u"1\0002", 3), 8, 1, Refusal::kNul},
        {u"¥〜～", 8, 3, Refusal::kNone},
        {u"aé", 32, 1, Refusal::kNoCode},
    };
    for (const auto& c : cases) {
        const Fit fit = rules.Take(c.text, c.budget);
        EXPECT_EQ(fit.units, c.units);
        EXPECT_EQ(fit.stop, c.stop);
    }
}

}  // namespace
}  // namespace kelvaro
