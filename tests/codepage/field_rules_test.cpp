// What a field takes of a text: the rule every front shares, so a keyword
// typed or pasted anywhere gives the same bytes and the same password.
#include <gtest/gtest.h>

#include <string>

#include "kelvaro/field_rules.h"
#include "test_text.h"

namespace kelvaro {
namespace {

using testing::Hex;
using testing::kEmoji;
using testing::kHigh;
using testing::kLow;

const std::u16string kNul(1, u'\0');

std::u16string Repeat(std::u16string_view text, int times) {
    std::u16string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST(FieldLimits, AreTheFieldsBytes) {
    EXPECT_EQ(kKeyword1MaxBytes, 32u);
    EXPECT_EQ(kKeyword2MaxBytes, 8u);
    EXPECT_EQ(kLengthMaxBytes, 2u);
    EXPECT_EQ(kImagePwdMaxBytes, 32u);
    EXPECT_EQ(kRandomPwdMaxBytes, kNoByteLimit);
}

struct TakeCase {
    const char* name;
    std::u16string text;
    std::size_t budget;
    std::size_t units, bytes;
    Refusal stop;
};

TEST(FieldRulesTake, StopsAtTheFirstCharacterTheFieldRefuses) {
    const std::u16string a30 = Repeat(u"a", 30), a31 = Repeat(u"a", 31);
    const TakeCase cases[] = {
        {"empty", u"", kKeyword1MaxBytes, 0, 0, Refusal::kNone},
        {"ascii to 32", Repeat(u"x", 40), kKeyword1MaxBytes, 32, 32, Refusal::kTooLong},
        {"ascii exactly 32", Repeat(u"x", 32), kKeyword1MaxBytes, 32, 32, Refusal::kNone},
        {"double-byte ends on byte 32", a30 + u"あb", kKeyword1MaxBytes, 31, 32, Refusal::kTooLong},
        {"double-byte would end on byte 33", a31 + u"あb", kKeyword1MaxBytes, 31, 31, Refusal::kTooLong},
        {"double-byte fills 8", u"あいうえお", kKeyword2MaxBytes, 4, 8, Refusal::kTooLong},
        {"double-byte straddles 8", u"abcdefgあ", kKeyword2MaxBytes, 7, 7, Refusal::kTooLong},
        {"mixed widths at 8", u"aｱあいうb", kKeyword2MaxBytes, 5, 8, Refusal::kTooLong},
        {"limit 2 takes one double-byte", u"あい", kLengthMaxBytes, 1, 2, Refusal::kTooLong},
        {"limit 2 after ascii", u"aあ", kLengthMaxBytes, 1, 1, Refusal::kTooLong},
        {"limit 2 half-width", u"ｱｲｳ", kLengthMaxBytes, 2, 2, Refusal::kTooLong},
        {"full-width digit fills 2", u"１", kLengthMaxBytes, 1, 2, Refusal::kNone},
        {"budget 0", u"a", 0, 0, 0, Refusal::kTooLong},
        {"line feed", u"ab\ncd", kKeyword1MaxBytes, 2, 2, Refusal::kLineBreak},
        {"carriage return first", u"\rab", kKeyword1MaxBytes, 0, 0, Refusal::kLineBreak},
        {"NUL", u"a" + kNul + u"b", kKeyword1MaxBytes, 1, 1, Refusal::kNul},
        {"tab and controls are characters", u"a\tb\x01\x7f", kKeyword1MaxBytes, 5, 5, Refusal::kNone},
        {"e acute", u"abé", kKeyword1MaxBytes, 2, 2, Refusal::kNoCode},
        {"emoji", u"a" + kEmoji + u"b", kKeyword1MaxBytes, 1, 1, Refusal::kNoCode},
        {"lone high surrogate at the end", u"ab" + kHigh, kKeyword1MaxBytes, 2, 2, Refusal::kNoCode},
        {"lone high surrogate inside", u"a" + kHigh + u"b", kKeyword1MaxBytes, 1, 1, Refusal::kNoCode},
        {"lone low surrogate", kLow + u"a", kKeyword1MaxBytes, 0, 0, Refusal::kNoCode},
        {"the first stop wins: limit before a line break", u"abcdefghi\n", kKeyword2MaxBytes, 8, 8, Refusal::kTooLong},
        {"the first stop wins: no code before the limit", u"abé" + Repeat(u"x", 40), kKeyword1MaxBytes, 2, 2,
         Refusal::kNoCode},
        {"no limit takes a long text", Repeat(u"あ", 1000), kRandomPwdMaxBytes, 1000, 2000, Refusal::kNone},
        {"no limit still refuses e acute", u"xéy", kRandomPwdMaxBytes, 1, 1, Refusal::kNoCode},
    };
    FieldRules rules;
    // Rules whose code page opens at the first character that is not ASCII
    // take the same, each case from a fresh start.
    for (bool later : {false, true}) {
        for (const TakeCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (later ? ", opened later" : ""));
            FieldRules fresh{Utf16Cp932Encoder::OpenLater{}};
            const Fit fit = later ? fresh.Take(c.text, c.budget) : rules.Take(c.text, c.budget);
            EXPECT_EQ(fit.units, c.units);
            EXPECT_EQ(fit.bytes, c.bytes);
            EXPECT_EQ(fit.stop, c.stop);
            // Nothing taken is a pair, so characters and units count alike.
            EXPECT_EQ(fit.character, c.units);
        }
    }
}

TEST(FieldRulesTake, CountsCharactersNotUnitsBeforeARefusal) {
    FieldRules rules;
    // The pair is refused whole: the stop is at its first unit, character 1.
    const Fit fit = rules.Take(u"a" + kEmoji, kNoByteLimit);
    EXPECT_EQ(fit.units, 1u);
    EXPECT_EQ(fit.character, 1u);
    EXPECT_EQ(fit.stop, Refusal::kNoCode);
}

struct BytesCase {
    const char* name;
    std::u16string text;
    std::size_t maxBytes;
    const char* hex;  // nullptr: refused
    Refusal refusal;
    std::size_t character;
};

TEST(FieldRulesToFieldBytes, GivesTheBytesOrTheFirstRefusedCharacter) {
    const BytesCase cases[] = {
        {"empty", u"", kKeyword1MaxBytes, "", Refusal::kNone, 0},
        {"mixed", u"aあ", kKeyword1MaxBytes, "6182a0", Refusal::kNone, 0},
        {"shared codes", u"〜～¥\\", kKeyword1MaxBytes, "816081605c5c", Refusal::kNone, 0},
        {"exactly 32", Repeat(u"a", 30) + u"あ", kKeyword1MaxBytes,
         "616161616161616161616161616161616161616161616161616161616161"
         "82a0",
         Refusal::kNone, 0},
        {"33 bytes", Repeat(u"a", 33), kKeyword1MaxBytes, nullptr, Refusal::kTooLong, 32},
        {"double-byte straddles 32", Repeat(u"a", 31) + u"あ", kKeyword1MaxBytes, nullptr, Refusal::kTooLong, 31},
        {"eight digits", u"99999999", kKeyword2MaxBytes, "3939393939393939", Refusal::kNone, 0},
        {"double-byte straddles 8", u"1234567０", kKeyword2MaxBytes, nullptr, Refusal::kTooLong, 7},
        {"length of two", u"16", kLengthMaxBytes, "3136", Refusal::kNone, 0},
        {"length of three", u"123", kLengthMaxBytes, nullptr, Refusal::kTooLong, 2},
        {"line feed", u"ab\n", kKeyword1MaxBytes, nullptr, Refusal::kLineBreak, 2},
        {"NUL", u"ab" + kNul, kKeyword1MaxBytes, nullptr, Refusal::kNul, 2},
        {"e acute", u"é", kKeyword1MaxBytes, nullptr, Refusal::kNoCode, 0},
        {"emoji after kana", u"あい" + kEmoji, kKeyword1MaxBytes, nullptr, Refusal::kNoCode, 2},
        {"lone low surrogate", u"x" + kLow, kRandomPwdMaxBytes, nullptr, Refusal::kNoCode, 1},
    };
    FieldRules rules;
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldBytes result = rules.ToFieldBytes(c.text, c.maxBytes);
        EXPECT_EQ(result.refusal, c.refusal);
        ASSERT_EQ(result.bytes.has_value(), c.hex != nullptr);
        if (c.hex) {
            EXPECT_EQ(Hex(*result.bytes), c.hex);
        } else {
            EXPECT_EQ(result.character, c.character);
        }
    }
}

struct InsertCase {
    const char* name;
    std::u16string head, inserted, tail;
    std::size_t maxBytes;
    std::u16string kept;
    std::size_t bytes;
    Refusal stop;
};

TEST(FieldRulesInsert, KeepsWhatTypingKeepsBetweenHeadAndTail) {
    const std::u16string a32 = Repeat(u"a", kKeyword1MaxBytes);
    const InsertCase cases[] = {
        {"fits whole", u"ab", u"cd", u"ef", kKeyword2MaxBytes, u"cd", 2, Refusal::kNone},
        {"empty insertion", u"ab", u"", u"", kKeyword2MaxBytes, u"", 0, Refusal::kNone},
        {"head and tail fill the field", Repeat(u"a", 16), u"", Repeat(u"b", 16), kKeyword1MaxBytes, u"", 0,
         Refusal::kNone},
        {"key on a full field", a32, u"x", u"", kKeyword1MaxBytes, u"", 0, Refusal::kTooLong},
        {"paste cut before the double-byte that passes 8", u"abc", u"あいう", u"", kKeyword2MaxBytes, u"あい", 4,
         Refusal::kTooLong},
        {"a single byte after the double-byte that passes 8", u"abc", u"あいうd", u"", kKeyword2MaxBytes, u"あいd", 5,
         Refusal::kTooLong},
        {"double-byte on the last byte", u"abcdefg", u"あ", u"", kKeyword2MaxBytes, u"", 0, Refusal::kTooLong},
        {"middle keeps the tail", u"abc", u"XYZ", u"def", kKeyword2MaxBytes, u"XY", 2, Refusal::kTooLong},
        {"tail's double-byte counts two", u"a", u"xyz", u"あいう", kKeyword2MaxBytes, u"x", 1, Refusal::kTooLong},
        {"limit 2 refuses half a double-byte", u"a", u"あ", u"", kLengthMaxBytes, u"", 0, Refusal::kTooLong},
        {"limit 2 takes one double-byte", u"", u"あい", u"", kLengthMaxBytes, u"あ", 2, Refusal::kTooLong},
        {"limit 2 half-width", u"", u"ｱｲｳ", u"", kLengthMaxBytes, u"ｱｲ", 2, Refusal::kTooLong},
        {"paste of two lines", u"ab", u"cd\r\nef", u"", kKeyword1MaxBytes, u"cd", 2, Refusal::kLineBreak},
        {"NUL first", u"ab", kNul + u"cd", u"", kKeyword1MaxBytes, u"", 0, Refusal::kNul},
        {"emoji in a paste is left out", u"", u"x" + kEmoji + u"y", u"", kKeyword1MaxBytes, u"xy", 2, Refusal::kNoCode},
        {"e acute in a paste is left out", u"", u"password-with-é-inside", u"", kKeyword1MaxBytes,
         u"password-with--inside", 21, Refusal::kNoCode},
        {"pasted inside a text", u"he", u"xéy", u"llo", kKeyword1MaxBytes, u"xy", 2, Refusal::kNoCode},
        {"no code, then past the limit", u"", u"é" + Repeat(u"b", 9), u"", kKeyword2MaxBytes, Repeat(u"b", 8), 8,
         Refusal::kNoCode},
        {"a line break after a character without a code", u"", u"aéb\nc", u"", kKeyword1MaxBytes, u"ab", 2,
         Refusal::kNoCode},
        {"lone surrogate in an input method's commit", u"", u"ab" + kHigh, u"", kKeyword1MaxBytes, u"ab", 2,
         Refusal::kNoCode},
        {"no limit", u"abc", Repeat(u"あ", 500), u"def", kRandomPwdMaxBytes, Repeat(u"あ", 500), 1000, Refusal::kNone},
        // Head and tail come from a text that fit; if they no longer do,
        // nothing is kept and the stop says why.
        {"head too long", Repeat(u"a", kKeyword1MaxBytes + 1), u"x", u"", kKeyword1MaxBytes, u"", 0, Refusal::kTooLong},
        {"head and tail together too long", Repeat(u"a", 20), u"x", Repeat(u"b", 20), kKeyword1MaxBytes, u"", 0,
         Refusal::kTooLong},
        {"head without a code", u"é", u"x", u"", kKeyword1MaxBytes, u"", 0, Refusal::kNoCode},
        {"tail with a line break", u"", u"x", u"a\n", kKeyword1MaxBytes, u"", 0, Refusal::kLineBreak},
    };
    FieldRules rules;
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string kept(c.inserted.size(), u'?');
        const Kept fit = rules.Insert(c.head, c.inserted, c.tail, c.maxBytes, kept.data());
        kept.resize(fit.units);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(fit.bytes, c.bytes);
        EXPECT_EQ(fit.stop, c.stop);
        // What it keeps makes a text the field takes whole.
        if (fit.aroundFits) {
            EXPECT_EQ(rules.ToFieldBytes(c.head + kept + c.tail, c.maxBytes).refusal, Refusal::kNone);
        }
        // And it is what typing the characters one by one would keep, up to a line break.
        if (fit.aroundFits && c.inserted.find_first_of(std::u16string_view(u"\r\n\0", 3)) == std::u16string::npos) {
            std::u16string typed;
            for (std::size_t i = 0; i < c.inserted.size();) {
                const std::size_t units =
                    i + 1 < c.inserted.size() && c.inserted[i] >= 0xD800 && c.inserted[i] < 0xDC00 ? 2 : 1;
                const std::u16string key = c.inserted.substr(i, units);
                if (rules.Insert(c.head + typed, key, c.tail, c.maxBytes).stop == Refusal::kNone)
                    typed += key;
                i += units;
            }
            EXPECT_EQ(typed, c.kept);
        }
    }
}

TEST(FieldRulesInsert, NamesTheCharactersLeftOutForWantOfACode) {
    FieldRules rules;
    const Kept kept = rules.Insert(u"", u"aé" + kEmoji + u"béc" + Repeat(u"d", 40), u"", kKeyword1MaxBytes);
    ASSERT_EQ(kept.noCodeCount, 2u);
    EXPECT_EQ(kept.noCode[0].view(), u"é");
    EXPECT_EQ(kept.noCode[1].view(), kEmoji);
    EXPECT_TRUE(kept.Left(Refusal::kNoCode));
    EXPECT_TRUE(kept.Left(Refusal::kTooLong));
    EXPECT_FALSE(kept.Left(Refusal::kLineBreak));
    EXPECT_EQ(kept.units, kKeyword1MaxBytes);
}

}  // namespace
}  // namespace kelvaro
