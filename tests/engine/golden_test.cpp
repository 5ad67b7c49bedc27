// Every row of the golden file is a password some user may rely on: the same
// keywords and settings must give the same password in every build.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kelvaro/image_pwd.h"

namespace kelvaro {
namespace {

struct GoldenRow {
    int line;
    std::string description;
    PwdSettings settings;
    std::string lengthText, keyword1, keyword2;
    std::string password, keyword2Shown, lengthShown;
    bool digitsAfter;
};

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    return fields;
}

std::string Unquote(const std::string& field) {
    if (field.size() < 2 || field.front() != '"' || field.back() != '"') throw std::runtime_error("unquoted text: " + field);
    std::string text;
    for (std::size_t i = 1; i + 1 < field.size(); ++i) {
        if (field[i] == '\\' && i + 2 < field.size()) {
            const char next = field[++i];
            text.push_back(next == 't' ? '\t' : next);
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

std::string FromHex(const std::string& hex) {
    if (hex == "-") return {};
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<GoldenRow> ReadGolden() {
    std::ifstream file(KELVARO_GOLDEN_FILE);
    if (!file) throw std::runtime_error("cannot open " KELVARO_GOLDEN_FILE);
    std::vector<GoldenRow> rows;
    int lineNumber = 0;
    for (std::string line; std::getline(file, line);) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() != 11) throw std::runtime_error("line " + std::to_string(lineNumber) + ": 11 fields expected");
        GoldenRow row{lineNumber, f[0], {f[1] == "1", f[2] == "1", f[3] == "1", {}},
                      Unquote(f[4]), FromHex(f[5]), Unquote(f[6]),
                      f[7], Unquote(f[8]), Unquote(f[9]), f[10] == "1"};
        rows.push_back(std::move(row));
    }
    return rows;
}

TEST(GoldenImagePasswords, EveryRowStillHolds) {
    std::vector<GoldenRow> rows = ReadGolden();
    ASSERT_GE(rows.size(), 80u);  // a truncated file must not pass quietly

    PwdEngine engine;
    for (GoldenRow& row : rows) {
        SCOPED_TRACE("line " + std::to_string(row.line) + ": " + row.description);
        row.settings.lengthText = row.lengthText;
        const ImagePwdResult r = MakeImagePwd(engine, row.settings, row.keyword1, row.keyword2);
        EXPECT_EQ(r.password, row.password);
        EXPECT_EQ(r.keyword2Text, row.keyword2Shown);
        EXPECT_EQ(r.lengthText, row.lengthShown);
        EXPECT_EQ(r.digits, row.digitsAfter);
        MakeRandomPwd(engine, row.settings);  // a random password between rows must change nothing
    }
}

TEST(GoldenImagePasswords, FirstRowsFollowTheWorkedValues) {
    // abc with seed 1: draws 346, 130, 10982 scaled by 348100 land on 36 ('k'),
    // 6 ('G') and 58 ('6') of the 62-character pool.
    PwdEngine engine;
    EXPECT_EQ(MakeImagePwd(engine, {}, "abc", "1").password.substr(0, 3), "kG6");
}

}  // namespace
}  // namespace kelvaro
