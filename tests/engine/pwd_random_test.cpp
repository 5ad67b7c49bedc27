#include "kelvaro/pwd_random.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_clock.h"
#include "kelvaro/composer.h"
#include "kelvaro/image_pwd.h"
#include "kelvaro/wipe.h"

namespace kelvaro {
namespace {

std::vector<int> Draws(PwdRandom& random, int count) {
    std::vector<int> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(random.Next());
    return draws;
}

const std::vector<int> kFromOne = {346, 130, 10982, 1090, 11656, 7117, 17595, 6415, 22948, 31126};

TEST(PwdRandom, ReproducesTheReferenceSequences) {
    PwdRandom atStart;  // state 1 at start-up, as if seeded with 1
    EXPECT_EQ(Draws(atStart, 10), kFromOne);

    PwdRandom random;
    random.Seed(1);
    EXPECT_EQ(Draws(random, 10), kFromOne);

    random.Seed(0);  // 0 steps to state 1, so the sequence from one follows
    std::vector<int> fromZero = {0};
    fromZero.insert(fromZero.end(), kFromOne.begin(), kFromOne.end());
    EXPECT_EQ(Draws(random, 11), fromZero);

    random.Seed(12345);
    EXPECT_EQ(Draws(random, 5), (std::vector<int>{15301, 24996, 10921, 23577, 19316}));
}

TEST(PwdRandom, DrawsFifteenBitsAndKeepsTheWholeStateWord) {
    PwdRandom random;
    random.Seed(0xFFFFFFFFu);  // what the number -1 seeds
    for (int i = 0; i < 100000; ++i) {
        const int draw = random.Next();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 32767);
    }
    random.Seed(0xFFFFFFFFu);
    const int first = random.Next();
    // (2^32 - 1) * 22695477 + 1 = -22695476 mod 2^32.
    EXPECT_EQ(random.state(), 0u - 22695476u);
    EXPECT_EQ(first, static_cast<int>(((0u - 22695476u) >> 16) & 0x7FFF));
}

TEST(PwdRandom, SeedsFromTheClockReducedTo32Bits) {
    testing::FakeClock clock;
    PwdRandom random(clock.clock());
    clock.set((std::int64_t{1} << 32) + 12345);
    random.SeedFromClock();
    EXPECT_EQ(random.state(), 12345u);
    EXPECT_EQ(Draws(random, 5), (std::vector<int>{15301, 24996, 10921, 23577, 19316}));
}

TEST(PwdRandom, SystemClockCountsSecondsSince1970) {
    // 2020-01-01 and 2200-01-01: a clock in milliseconds or of another epoch falls outside.
    EXPECT_GT(SystemSeconds(), 1577836800);
    EXPECT_LT(SystemSeconds(), 7258118400);
}

class ReseedPolicy : public ::testing::Test {
protected:
    testing::FakeClock clock;
    PwdEngine engine{clock.clock()};
    PwdSettings settings;  // all classes, length 8
};

TEST_F(ReseedPolicy, StartsWithTheMarkSetAndStateOne) {
    EXPECT_TRUE(engine.reseedMark.set);
    EXPECT_EQ(engine.random.state(), 1u);
}

TEST_F(ReseedPolicy, FirstRandomPasswordSeedsFromTheClockAndClearsTheMark) {
    const std::string first = MakeRandomPwd(engine, settings).password;
    EXPECT_FALSE(engine.reseedMark.set);

    PwdRandom expected;
    expected.Seed(static_cast<std::uint32_t>(*clock.seconds));
    EXPECT_EQ(first, ComposePwd(expected, MakeCharPool(true, true, true).pool, IndexRule::Plain(), 8));
}

TEST_F(ReseedPolicy, RandomPasswordsInOneSecondContinueOneSequence) {
    const std::string first = MakeRandomPwd(engine, settings).password;
    const std::string second = MakeRandomPwd(engine, settings).password;
    EXPECT_NE(first, second);

    PwdRandom expected;
    expected.Seed(static_cast<std::uint32_t>(*clock.seconds));
    const CharPool pool = MakeCharPool(true, true, true).pool;
    EXPECT_EQ(ComposePwd(expected, pool, IndexRule::Plain(), 8), first);
    EXPECT_EQ(ComposePwd(expected, pool, IndexRule::Plain(), 8), second);
}

TEST_F(ReseedPolicy, ClockIsReadOnlyWhenTheMarkIsSet) {
    MakeRandomPwd(engine, settings);
    const std::uint32_t state = engine.random.state();
    clock.set(*clock.seconds + 1000);  // a later second must not reseed a running sequence
    PwdRandom expected;
    expected.Seed(state);
    EXPECT_EQ(MakeRandomPwd(engine, settings).password,
              ComposePwd(expected, MakeCharPool(true, true, true).pool, IndexRule::Plain(), 8));
}

TEST_F(ReseedPolicy, ImageThenRandomTwiceInOneSecondGivesTheSameRandomPassword) {
    MakeImagePwd(engine, settings, "abc", "12345");
    EXPECT_TRUE(engine.reseedMark.set);
    const std::string first = MakeRandomPwd(engine, settings).password;
    MakeImagePwd(engine, settings, "abc", "12345");
    const std::string second = MakeRandomPwd(engine, settings).password;
    EXPECT_EQ(first, second);

    clock.set(*clock.seconds + 1);
    MakeImagePwd(engine, settings, "abc", "12345");
    EXPECT_NE(MakeRandomPwd(engine, settings).password, first);
}

TEST_F(ReseedPolicy, ImagePasswordLeavesNothingOfKeyword2InTheGenerator) {
    // The state after the draws could be run back to the seed, Keyword2.
    for (const char* keyword2 : {"48151623", "12345", "-1", "0"}) {
        MakeRandomPwd(engine, settings);
        MakeImagePwd(engine, settings, "QzXwVuTs", keyword2);
        EXPECT_EQ(engine.random.state(), 1u) << keyword2;
        EXPECT_TRUE(engine.reseedMark.set);
    }
}

TEST(Wipe, ZerosTheWholeBufferOfLongAndShortStrings) {
    for (std::string text : {std::string("48151623"), std::string(100, 'Q')}) {
        text.resize(3);  // the bytes past the size are kept in the buffer too
        const char* buffer = text.data();
        const std::size_t capacity = text.capacity();
        Wipe(text);
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(text.data(), buffer);
        for (std::size_t i = 0; i < capacity; ++i)
            EXPECT_EQ(buffer[i], '\0') << i;
    }
}

TEST_F(ReseedPolicy, ImagePasswordIgnoresEverythingBeforeIt) {
    const std::string before = MakeImagePwd(engine, settings, "abc", "12345").password;
    for (int i = 0; i < 5; ++i)
        MakeRandomPwd(engine, settings);
    clock.set(*clock.seconds + 77);
    EXPECT_EQ(MakeImagePwd(engine, settings, "abc", "12345").password, before);

    PwdEngine fresh;  // a new run with the real clock
    EXPECT_EQ(MakeImagePwd(fresh, settings, "abc", "12345").password, before);
}

}  // namespace
}  // namespace kelvaro
