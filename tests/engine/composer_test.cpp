#include "kelvaro/composer.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <type_traits>

#include "fake_clock.h"

namespace kelvaro {
namespace {

// Pools of each size the rules can meet.
const CharPool kPool62 = MakeCharPool(true, true, true).pool;
const CharPool kPool52 = MakeCharPool(true, true, false).pool;
const CharPool kPool36 = MakeCharPool(true, false, true).pool;
const CharPool kPool26 = MakeCharPool(false, true, false).pool;
const CharPool kPool10 = MakeCharPool(false, false, true).pool;

TEST(IndexRule, PlainIsDrawModN) {
    const IndexRule plain = IndexRule::Plain();
    EXPECT_EQ(plain(346, kPool62), 36);
    EXPECT_EQ(plain(0, kPool62), 0);
    EXPECT_EQ(plain(32767, kPool62), 32767 % 62);
    EXPECT_EQ(plain(32767, kPool10), 7);
}

TEST(IndexRule, ScaledWrapsTheProductAndTakesItsMagnitude) {
    const IndexRule abc = IndexRule::Scaled(348100);  // KeyDigest("abc") squared
    EXPECT_EQ(abc(346, kPool62), 36);                 // 120442600 mod 62
    EXPECT_EQ(abc(10982, kPool62), 58);               // 3822834200 wraps to -472133096
    EXPECT_EQ(abc(0, kPool62), 0);

    // The one product whose magnitude does not fit a signed word: 8192 * 2^18 = 2^31.
    const IndexRule digest512 = IndexRule::Scaled(512 * 512);
    EXPECT_EQ(digest512(8192, kPool62), 2);  // 2147483648 mod 62
    EXPECT_EQ(digest512(8192, kPool26), static_cast<int>(2147483648u % 26u));
    EXPECT_EQ(digest512(24576, kPool36), static_cast<int>(2147483648u % 36u));

    // A square of zero (digest a multiple of 65536) maps every draw to position 0.
    const IndexRule zero = IndexRule::Scaled(0);
    for (int draw : {1, 346, 32767})
        EXPECT_EQ(zero(draw, kPool62), 0);

    // A negative factor (a square that wrapped) still gives positions inside the pool.
    const IndexRule negative = IndexRule::Scaled(INT32_MIN + 12345);
    for (int draw = 0; draw <= 32767; draw += 7) {
        const int position = negative(draw, kPool52);
        ASSERT_GE(position, 0);
        ASSERT_LT(position, 52);
    }
}

// The engine is a library: what the window never passes is still refused, not
// turned into a wrong password or undefined behaviour.
TEST(ComposePwd, RefusesLengthsOutsideFourToSixteen) {
    for (int length : {INT_MIN, -1, 0, 1, 3, 17, INT_MAX}) {
        SCOPED_TRACE(length);
        PwdRandom random;
        EXPECT_THROW(ComposePwd(random, kPool62, IndexRule::Plain(), length), std::invalid_argument);
        EXPECT_EQ(random.state(), 1u);  // nothing was drawn
    }
    for (int length : {4, 16}) {
        PwdRandom random;
        EXPECT_EQ(ComposePwd(random, kPool62, IndexRule::Plain(), length).size(), static_cast<std::size_t>(length));
    }
}

// An empty pool, whose size a rule would divide by, cannot be made: the only
// pools are those MakeCharPool returns, and it always takes some class.
static_assert(!std::is_default_constructible_v<CharPool>);

TEST(ComposePwd, DrawsTheFirstCharacterFromTheFirstAcceptedDraw) {
    PwdRandom random;  // state 1: draws 346, 130, 10982, ...
    const CharPool pool = MakeCharPool(true, true, true).pool;
    EXPECT_EQ(ComposePwd(random, pool, IndexRule::Plain(), 8), "kGIkAxxd");
}

TEST(ComposePwd, RedrawsALeadingDigitAndConsumesEveryRejectedDraw) {
    // After Seed(3) the pool 'A'..'Z' '0'..'9' maps the draws to 4 5 8 9 U 1 X K ...:
    // four digits are thrown away before the 'U', and the rest follow on from there.
    PwdRandom random;
    random.Seed(3);
    const CharPool pool = MakeCharPool(true, false, true).pool;
    EXPECT_EQ(ComposePwd(random, pool, IndexRule::Plain(), 4), "U1XK");
    EXPECT_EQ(random.Next(), 23247);  // the ninth draw: 4 rejected + 4 used before it
}

TEST(ComposePwd, DigitsOnlyPoolMayBeginWithADigit) {
    PwdRandom random;  // draws 346, 130, 10982, ... give 6 0 2 0 6 7 5 5
    const CharPool pool = MakeCharPool(false, false, false).pool;
    EXPECT_EQ(ComposePwd(random, pool, IndexRule::Plain(), 8), "60206755");
}

TEST(MakeRandomPwd, ReturnsTheNormalisedLengthAndForcedDigits) {
    testing::FakeClock clock;
    struct Case {
        PwdSettings settings;
        std::size_t length;
        std::string lengthText;
        bool digits;
    } cases[] = {
        {{true, true, true, "3"}, 4, "4", true},       {{true, true, true, "17"}, 16, "16", true},
        {{true, true, true, ""}, 8, "8", true},        {{true, true, true, "ab"}, 8, "8", true},
        {{false, true, false, "12"}, 12, "12", false}, {{false, false, false, "8"}, 8, "8", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings.lengthText));
        PwdEngine engine(clock.clock());
        const RandomPwdResult r = MakeRandomPwd(engine, c.settings);
        EXPECT_EQ(r.password.size(), c.length);
        EXPECT_EQ(r.lengthText, c.lengthText);
        EXPECT_EQ(r.digits, c.digits);
    }
}

}  // namespace
}  // namespace kelvaro
