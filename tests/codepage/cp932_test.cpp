// Code page 932 both ways, as the engine's Keyword1 bytes depend on it:
// characters that share one code, what has no code, bytes that start none.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

#include "kelvaro/cp932.h"
#include "test_text.h"

namespace kelvaro {
namespace {

using testing::FromHex;
using testing::Hex;
using testing::kEmoji;
using testing::kHigh;
using testing::kLow;

struct EncodeCase {
    const char* name;
    std::u16string text;
    std::optional<std::string> hex;  // nullopt: some character has no code
};

const EncodeCase kEncodeCases[] = {
    {"empty", u"", ""},
    {"ascii", u"abc", "616263"},
    {"hiragana", u"あ", "82a0"},
    {"kanji", u"漢字", "8abf8e9a"},
    {"ideographic space", u"\u3000", "8140"},
    {"half-width katakana, first and last", u"｡ﾟ", "a1df"},
    {"wave dash", u"〜", "8160"},
    {"fullwidth tilde", u"～", "8160"},
    {"yen sign", u"¥", "5c"},
    {"backslash", u"\\", "5c"},
    {"overline", u"‾", "7e"},
    {"tilde", u"~", "7e"},
    {"minus sign", u"−", "817c"},
    {"fullwidth hyphen-minus", u"－", "817c"},
    {"double vertical line", u"‖", "8161"},
    {"parallel to", u"∥", "8161"},
    {"NEC circled one", u"①", "8740"},
    {"IBM extension, IBM code", u"髙", "fbfc"},
    {"in both NEC and IBM rows, IBM code", u"ⅰ纊", "fa40fa5c"},
    {"private use", u"\uE000", "f040"},
    {"line feed", u"\n", "0a"},
    {"carriage return", u"\r", "0d"},
    {"NUL", std::u16string(1, u'\0'), "00"},
    {"mixed widths", u"aｱあ①", "61b182a08740"},
    {"e acute", u"é", std::nullopt},
    {"e acute after ascii", u"abcé", std::nullopt},
    {"euro", u"€", std::nullopt},
    {"hangul", u"한", std::nullopt},
    {"replacement character", u"\uFFFD", std::nullopt},
    {"byte order mark", u"\uFEFF", std::nullopt},
    {"emoji", kEmoji, std::nullopt},
    {"emoji between kana", u"あ" + kEmoji + u"い", std::nullopt},
    {"lone high surrogate at the end", u"ab" + kHigh, std::nullopt},
    {"lone high surrogate inside", u"a" + kHigh + u"b", std::nullopt},
    {"lone low surrogate", kLow + u"a", std::nullopt},
    {"surrogates reversed", kLow + kHigh, std::nullopt},
};

// Test names and failures show the case by its name.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, WholeTextAndEachCharacterAgree) {
    const EncodeCase& c = GetParam();
    Utf16Cp932Encoder encoder;
    const auto bytes = encoder.Encode(c.text);
    ASSERT_EQ(bytes.has_value(), c.hex.has_value());
    if (bytes) {
        EXPECT_EQ(Hex(*bytes), *c.hex);
    }

    // Character by character, without allocating: the same bytes, or a
    // character without a code somewhere.
    std::string joined;
    bool refused = false;
    for (const char16_t unit : c.text) {
        char code[2];
        const std::size_t n = encoder.EncodeChar(unit, code);
        EXPECT_LE(n, 2u);
        if (n == 0)
            refused = true;
        joined.append(code, n);
    }
    EXPECT_EQ(refused, !c.hex.has_value());
    if (c.hex) {
        EXPECT_EQ(Hex(joined), *c.hex);
    }
}

std::string CaseName(const ::testing::TestParamInfo<EncodeCase>& test) {
    std::string name;
    for (const char ch : std::string(test.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cp932, Encode, ::testing::ValuesIn(kEncodeCases), CaseName);

TEST(Cp932Encoder, KeepsNoStateBetweenTexts) {
    // A text refused in the middle of a double-byte run must not leave the
    // descriptor half-way: the next text converts as if it were the first.
    Utf16Cp932Encoder encoder;
    EXPECT_FALSE(encoder.Encode(u"あい" + kHigh));
    EXPECT_EQ(Hex(*encoder.Encode(u"aあ")), "6182a0");
    char code[2];
    EXPECT_EQ(encoder.EncodeChar(char16_t{0xDE00}, code), 0u);
    ASSERT_EQ(encoder.EncodeChar(u'い', code), 2u);
    EXPECT_EQ(Hex({code, 2}), "82a2");
}

TEST(Cp932Encoder, OpenedLaterOpensOnlyWhenAsked) {
    // Scrubbing opens nothing; each encoding opens the converter first.
    Utf16Cp932Encoder later{Utf16Cp932Encoder::OpenLater{}};
    later.Scrub();
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    EXPECT_TRUE(later.IsOpen());  // the table built in: nothing to open
#else
    EXPECT_FALSE(later.IsOpen());
#endif
    char code[2];
    ASSERT_EQ(later.EncodeChar(u'い', code), 2u);
    EXPECT_TRUE(later.IsOpen());
    EXPECT_EQ(Hex({code, 2}), "82a2");
    Utf16Cp932Encoder run{Utf16Cp932Encoder::OpenLater{}};
    run.Open();
    std::u16string_view text = u"あい";
    char out[4];
    EXPECT_EQ(run.EncodeRun(text, out, sizeof out), 4u);
    EXPECT_EQ(Hex({out, 4}), "82a082a2");
    Utf16Cp932Encoder whole{Utf16Cp932Encoder::OpenLater{}};
    EXPECT_EQ(Hex(*whole.Encode(u"aあ")), "6182a0");
}

TEST(Cp932Encoder, LongTextsPastAnyFirstGuessAtTheirSize) {
    std::u16string text;
    for (int i = 0; i < 5000; ++i)
        text += u"あｱa①";
    Utf16Cp932Encoder encoder;
    const auto bytes = encoder.Encode(text);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 5000u * 6);
    EXPECT_EQ(Cp932ToUtf16(*bytes), text);
}

struct Utf8Case {
    const char* name;
    std::string text;
    std::optional<std::string> hex;
};

TEST(Utf8Cp932Encoder, ValidTextConvertsAndInvalidUtf8IsRefused) {
    const Utf8Case cases[] = {
        {"ascii", "abc", "616263"},
        {"hiragana", "あ", "82a0"},
        {"shared codes", "¥\\〜～", "5c5c81608160"},
        {"half-width katakana", "ｱ", "b1"},
        {"e acute", "é", std::nullopt},
        {"emoji", "\xF0\x9F\x98\x80", std::nullopt},
        {"a byte that starts nothing",
         "a\xFF"
         "b",
         std::nullopt},
        {"cut short", "a\xE3\x81", std::nullopt},
        {"overlong slash", "\xC0\xAF", std::nullopt},
        {"encoded surrogate", "\xED\xA0\x80", std::nullopt},
    };
    Utf8Cp932Encoder encoder;
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = encoder.Encode(c.text);
        ASSERT_EQ(bytes.has_value(), c.hex.has_value());
        if (bytes) {
            EXPECT_EQ(Hex(*bytes), *c.hex);
        }
    }
}

struct DecodeCase {
    const char* name;
    std::string hex;
    std::u16string text;
};

const std::u16string kBad(1, char16_t{0xFFFD});

TEST(Cp932ToUtf16, EveryCodeAndEveryBadByte) {
    const DecodeCase cases[] = {
        {"empty", "", u""},
        {"ascii", "616263", u"abc"},
        {"5C is the backslash", "5c", u"\\"},
        {"7E is the tilde", "7e", u"~"},
        {"hiragana", "82a0", u"あ"},
        {"half-width katakana", "b1df", u"ｱﾟ"},
        {"81 60, the code the tildes share", "8160", u"～"},
        {"81 5F", "815f", u"＼"},
        {"NEC circled one", "8740", u"①"},
        {"IBM extension", "fbfc", u"髙"},
        {"a character in the NEC and the IBM rows", "eeeffa40", u"ⅰⅰ"},
        {"NEC row 13 beside its JIS code", "879081e0", u"≒≒"},
        {"private use", "f040", u"\uE000"},
        {"line feed and NUL", "0a00", std::u16string(u"\n") + u'\0'},
        {"lone lead byte at the end", "6182", u"a" + kBad},
        {"lead byte alone", "81", kBad},
        {"lead byte before a space", "812061", kBad + u" a"},
        {"lead byte before DEL", "817f", kBad + u"\u007f"},
        {"unassigned double-byte row", "8540", kBad + u"@"},
        {"bytes without a code", "6180a0fdfeff82a0", u"a" + kBad + kBad + kBad + kBad + kBad + u"あ"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp932ToUtf16(FromHex(c.hex)), c.text);
    }
}

// Encoding what decoding gave: the same bytes, except where the code page
// has two codes for one character and keeps one of them.
TEST(Cp932RoundTrip, BytesBackUnlessTheCharacterHasTwoCodes) {
    const struct {
        const char* hex;
        const char* back;
    } cases[] = {
        {"616263", "616263"},     {"82a08abf8e9a", "82a08abf8e9a"},
        {"b1df5c7e", "b1df5c7e"}, {"8160815f", "8160815f"},
        {"8740fbfc", "8740fbfc"}, {"eeef", "fa40"},  // NEC-selected IBM row: the IBM code wins
        {"ed40", "fa5c"},         {"8790", "81e0"},  // NEC row 13's duplicate of a JIS symbol
        {"fa54", "81ca"},                            // IBM's not sign, also 81 CA
    };
    Utf16Cp932Encoder encoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const auto bytes = encoder.Encode(Cp932ToUtf16(FromHex(c.hex)));
        ASSERT_TRUE(bytes);
        EXPECT_EQ(Hex(*bytes), c.back);
    }
}

TEST(Cp932RoundTrip, TextBackUnlessItHoldsASharedCodeCharacter) {
    std::u16string ascii, katakana;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        ascii += c;
    for (char16_t c = 0xFF61; c <= 0xFF9F; ++c)
        katakana += c;
    Utf16Cp932Encoder encoder;
    for (const std::u16string& text :
         {ascii, katakana, std::u16string(u"東京都の天気は晴れ、気温２５℃です。"), std::u16string(u"①⑳ⅰⅨ㈱髙﨑")}) {
        const auto bytes = encoder.Encode(text);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(Cp932ToUtf16(*bytes), text);
    }
    // The second character of each pair comes back as the first.
    const std::u16string shared = u"¥〜−‖¬—¢£‾";
    const std::u16string decoded = u"\\～－∥￢―￠￡~";
    EXPECT_EQ(Cp932ToUtf16(*encoder.Encode(shared)), decoded);
}

}  // namespace
}  // namespace kelvaro
