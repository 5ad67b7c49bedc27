// The field table against the fields as they are meant to be
// (tests/data/fields.tsv): a limit, a name or a default text changed in the
// table alone fails here, while every front follows the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvaro/field_table.h"
#include "test_data.h"

namespace kelvaro {
namespace {

// The table's rows, its header left out.
std::vector<std::vector<std::string>> Rows() {
    auto lines = test_data::TsvLines(KELVARO_FIELDS_FILE);
    if (!lines.empty())
        lines.erase(lines.begin());
    return lines;
}

TEST(FieldTable, IsTheDesignsFields) {
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), kFieldTable.size()) << KELVARO_FIELDS_FILE;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(row.size(), 5u) << "row " << i + 1 << " of " << KELVARO_FIELDS_FILE;
        const FieldFacts& field = kFieldTable[i];
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(field.control, row[0]);
        EXPECT_EQ(field.name, row[1]);
        EXPECT_EQ(field.maxBytes == kNoByteLimit ? std::string("none") : std::to_string(field.maxBytes), row[2]);
        EXPECT_EQ(field.secret ? "yes" : "no", row[3]);
        EXPECT_EQ(field.defaultText, row[4]);
    }
}

TEST(FieldTable, NamesEveryRefusal) {
    EXPECT_EQ(RefusalName(Refusal::kNone), "none");
    EXPECT_EQ(RefusalName(Refusal::kLineBreak), "lineBreak");
    EXPECT_EQ(RefusalName(Refusal::kNul), "nul");
    EXPECT_EQ(RefusalName(Refusal::kNoCode), "noCode");
    EXPECT_EQ(RefusalName(Refusal::kTooLong), "tooLong");
}

}  // namespace
}  // namespace kelvaro
