#include "kelvaro/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvaro {
namespace {

TEST(MakeCharPool, BuildsClassesInFixedOrderAndForcesDigitsWhenNoneChosen) {
    const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string lower = "abcdefghijklmnopqrstuvwxyz";
    const std::string digits = "0123456789";
    struct Case {
        bool u, l, d;
        std::string pool;
        bool digitsAfter;
    } cases[] = {
        {true, true, true, upper + lower + digits, true},
        {true, true, false, upper + lower, false},
        {true, false, true, upper + digits, true},
        {false, true, true, lower + digits, true},
        {true, false, false, upper, false},
        {false, true, false, lower, false},
        {false, false, true, digits, true},
        {false, false, false, digits, true},  // nothing chosen: digits forced on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        const CharPoolResult r = MakeCharPool(c.u, c.l, c.d);
        EXPECT_EQ(r.pool.view(), c.pool);
        EXPECT_EQ(r.pool.size(), static_cast<int>(c.pool.size()));
        EXPECT_EQ(r.digits, c.digitsAfter);
        EXPECT_EQ(r.pool.digitsOnly(), c.pool == digits);
    }
}

TEST(ReadWholeNumber, FollowsTheExactGrammar) {
    const std::optional<std::int32_t> fail;
    struct Case {
        std::string text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"8", 8},
        {"  8", 8},
        {"8 ", fail},
        {"+5", 5},
        {" -5", -5},
        {"- 5", fail},
        {"--5", fail},
        {"-0", 0},
        {"00012", 12},
        {"$A", 10},
        {"xf", 15},
        {"0X10", 16},
        {" $10", 16},
        {"-$1", fail},
        {"00x10", fail},
        {"$", fail},
        {"0x", fail},
        {"$FFFFFFFF", -1},
        {"$100000000", fail},
        {"2147483647", 2147483647},
        {"2147483648", fail},
        {"-2147483648", INT32_MIN},
        {"-2147483649", fail},
        {"", fail},
        {"\t8", fail},
        {"99999999", 99999999},
        {"$FFFFFFF", 268435455},
        // Beyond the examples: the edges of each rule.
        {"   ", fail},
        {"+", fail},
        {"-", fail},
        {"+-5", fail},
        {"+$5", fail},
        {"-0x5", fail},
        {"$80000000", INT32_MIN},
        {"$000000000000FF", 255},
        {"0000000000002147483647", 2147483647},
        {"21474836470", fail},
        {"X1f", 31},
        {"0", 0},
        {"0x0", 0},
        {"0xg", fail},
        {"$ 1", fail},
        {"1,000", fail},
        {"1.5", fail},
        {"12a", fail},
        {"\x82\x4f", fail},  // double-byte digit zero
        {"\x81\x40"
         "5",
         fail},  // double-byte blank
        {std::string("5\0", 2), fail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        EXPECT_EQ(ReadWholeNumber(c.text), c.value);
    }
}

TEST(ReadPwdLength, ClampsToFourToSixteenAndDefaultsToEight) {
    struct Case {
        std::string text;
        int length;
    } cases[] = {
        {"4", 4},   {"16", 16}, {"3", 4},   {"17", 16}, {"0", 4},  {"", 8},   {"1 ", 8}, {"08", 8},
        {"99", 16}, {"-5", 4},  {"$A", 10}, {"ab", 8},  {" 9", 9}, {"+9", 9}, {"x", 8},  {"-2147483648", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        const PwdLength r = ReadPwdLength(c.text);
        EXPECT_EQ(r.length, c.length);
        EXPECT_EQ(r.text, std::to_string(c.length));  // plain decimal, even when the input was fine
    }
}

}  // namespace
}  // namespace kelvaro
