#include "kelvaro/image_pwd.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvaro {
namespace {

TEST(KeyDigest, WeighsSignedBytesByTheirPosition) {
    EXPECT_EQ(KeyDigest(""), 0);
    EXPECT_EQ(KeyDigest("abc"), 590);        // 1*97 + 2*98 + 3*99
    EXPECT_EQ(KeyDigest("\x82\xA0"), -318);  // "あ" in code page 932: 1*(-126) + 2*(-96)
    EXPECT_EQ(KeyDigest("\xFF"), -1);
    EXPECT_EQ(KeyDigest(std::string(32, '\x80')), -128 * 528);
    EXPECT_EQ(KeyDigest(std::string(32, '\x7F')), 127 * 528);
    EXPECT_EQ(KeyDigest(std::string("a\0b", 3)), 97 + 3 * 98);  // a zero byte still takes its position
}

TEST(ReadKeyNumber, SeedsWithThePatternOrZeroAndShowsZeroForUnreadableText) {
    struct Case {
        std::string text;
        std::uint32_t seed;
        std::string shown;
    } cases[] = {
        {"12345", 12345, "12345"},
        {"-1", 4294967295u, "-1"},
        {"$FF", 255, "$FF"},
        {" 7", 7, " 7"},  // readable text stays exactly as typed
        {"", 0, "0"},
        {"abc", 0, "0"},
        {"7 ", 0, "0"},
        {"0", 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        const KeyNumber number = ReadKeyNumber(c.text);
        EXPECT_EQ(number.seed, c.seed);
        EXPECT_EQ(number.text, c.shown);
    }
}

class ImagePwd : public ::testing::Test {
protected:
    PwdEngine engine;
    std::string Make(std::string_view k1, std::string_view k2, PwdSettings s = {}) {
        return MakeImagePwd(engine, s, k1, k2).password;
    }
};

TEST_F(ImagePwd, EmptyKeywordsGiveThePoolsFirstCharacterRepeated) {
    const ImagePwdResult r = MakeImagePwd(engine, {}, "", "");
    EXPECT_EQ(r.password, "AAAAAAAA");
    EXPECT_EQ(r.keyword2Text, "0");
    EXPECT_EQ(r.lengthText, "8");
    EXPECT_TRUE(r.digits);
    EXPECT_EQ(Make("", "99", {false, true, false, "16"}), std::string(16, 'a'));
    EXPECT_EQ(Make("", "99", {false, false, false, "4"}), "0000");  // digits-only: '0' leads
}

TEST_F(ImagePwd, DigestsThatSquareToZeroBehaveLikeTheEmptyKeyword) {
    // 30 * '~' + '^' + '~' sums to exactly 65536, so the square wraps to 0.
    const std::string k1 = std::string(30, '~') + "^~";
    ASSERT_EQ(KeyDigest(k1), 65536);
    EXPECT_EQ(Make(k1, "12345"), "AAAAAAAA");
}

TEST_F(ImagePwd, BytesWithTheSameSquareGiveTheSamePassword) {
    EXPECT_EQ(Make("\xFF", "5"), Make("\x01", "5"));
    EXPECT_NE(Make("\x02", "5"), Make("\x01", "5"));
}

TEST_F(ImagePwd, UnreadableKeyword2SeedsZero) {
    const std::string zero = Make("abc", "0");
    EXPECT_EQ(Make("abc", ""), zero);
    EXPECT_EQ(Make("abc", "abc"), zero);
    EXPECT_EQ(Make("abc", "-1"), Make("abc", "$FFFFFFFF"));  // -1 is a number, seeding 4294967295
    EXPECT_NE(Make("abc", "-1"), zero);
    EXPECT_EQ(Make("abc", "$FF"), Make("abc", "255"));
}

TEST_F(ImagePwd, AllClassesOffForcesDigits) {
    const ImagePwdResult r = MakeImagePwd(engine, {false, false, false, "8"}, "abc", "1");
    EXPECT_TRUE(r.digits);
    EXPECT_EQ(r.password.find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(ImagePwd, SetsTheReseedMark) {
    engine.reseedMark.set = false;
    Make("abc", "1");
    EXPECT_TRUE(engine.reseedMark.set);
}

}  // namespace
}  // namespace kelvaro
