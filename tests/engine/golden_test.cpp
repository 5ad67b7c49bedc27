// Every row of the golden file is a password some user may rely on: the same
// keywords and settings must give the same password in every build.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "golden.h"
#include "kelvaro/image_pwd.h"

namespace kelvaro {
namespace {

TEST(GoldenImagePasswords, EveryRowStillHolds) {
    const std::vector<golden::Row> rows = golden::Read(KELVARO_GOLDEN_FILE);
    ASSERT_GE(rows.size(), 80u);  // a truncated file must not pass quietly

    PwdEngine engine;
    for (const golden::Row& row : rows) {
        SCOPED_TRACE("line " + std::to_string(row.line) + ": " + row.description);
        const PwdSettings settings{row.upper, row.lower, row.digits, row.lengthText};
        const ImagePwdResult r = MakeImagePwd(engine, settings, row.keyword1, row.keyword2);
        EXPECT_EQ(r.password, row.password);
        EXPECT_EQ(r.keyword2Text, row.keyword2Shown);
        EXPECT_EQ(r.lengthText, row.lengthShown);
        EXPECT_EQ(r.digits, row.digitsAfter);
        MakeRandomPwd(engine, settings);  // a random password between rows must change nothing
    }
}

// Each line of the malformed file is a row the reader must refuse, and the
// well-formed row reads back as written.
TEST(GoldenReader, RefusesEveryMalformedRow) {
    std::ifstream file(KELVARO_GOLDEN_MALFORMED_FILE, std::ios::binary);  // CR LF kept on Windows too
    ASSERT_TRUE(file);
    int refused = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with('#'))
            continue;
        std::istringstream row(line + "\n");
        EXPECT_THROW(golden::Parse(row), std::runtime_error) << line;
        ++refused;
    }
    EXPECT_GE(refused, 15);

    std::istringstream good(
        "# a comment\nkeyword2 '\\t8'\t1\t0\t1\t\"8\"\t82A0\t\"\\t8\\u3042\\\\\\\"\"\tAkG6\t\"0\"\t\"8\"\t1\n");
    const std::vector<golden::Row> rows = golden::Parse(good);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].line, 2);
    EXPECT_EQ(rows[0].keyword1, "\x82\xA0");
    EXPECT_EQ(rows[0].keyword2, "\t8\u3042\\\"");
    EXPECT_EQ(std::make_tuple(rows[0].upper, rows[0].lower, rows[0].digits, rows[0].digitsAfter),
              std::make_tuple(true, false, true, true));
}

TEST(GoldenImagePasswords, FirstRowsFollowTheWorkedValues) {
    // abc with seed 1: draws 346, 130, 10982 scaled by 348100 land on 36 ('k'),
    // 6 ('G') and 58 ('6') of the 62-character pool.
    PwdEngine engine;
    EXPECT_EQ(MakeImagePwd(engine, {}, "abc", "1").password.substr(0, 3), "kG6");
}

}  // namespace
}  // namespace kelvaro
