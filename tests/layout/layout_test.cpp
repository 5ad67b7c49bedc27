// The generated kelvaro/layout.h, the window's controls for a front without
// Qt, against the window's source and the design's table of controls.
#include "kelvaro/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kelvaro/settings.h"
#include "test_data.h"

namespace {

using kelvaro::layout::Control;
using kelvaro::layout::kControls;
using kelvaro::layout::Kind;

using kelvaro::test_data::ReadFile;

// tests/data/window_controls.tsv: one map of column to value per control.
std::vector<std::map<std::string, std::string>> ControlsTable() {
    const auto lines = kelvaro::test_data::TsvLines(KELVARO_WINDOW_CONTROLS);
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t at = 1; at < lines.size(); ++at) {
        const std::vector<std::string>& header = lines[0];
        const std::vector<std::string>& fields = lines[at];
        EXPECT_EQ(fields.size(), header.size()) << (fields.empty() ? std::string() : fields[0]);
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i)
            row[header[i]] = fields[i];
        rows.push_back(row);
    }
    return rows;
}

const Control* Find(std::string_view name) {
    for (const Control& control : kControls) {
        if (name == control.name)
            return &control;
    }
    return nullptr;
}

int IntOr(const std::string& text, int none) { return text.empty() ? none : std::stoi(text); }

TEST(Layout, EveryControlOfTheSourceIsInTheHeader) {
    const std::string ui = ReadFile(KELVARO_MAIN_UI);
    std::size_t widgets = 0;
    for (std::size_t at = ui.find("<widget "); at != std::string::npos; at = ui.find("<widget ", at + 1))
        ++widgets;
    EXPECT_EQ(std::size(kControls), widgets);
    EXPECT_EQ(static_cast<std::size_t>(kelvaro::layout::kControlCount), widgets);
    for (const Control& control : kControls)
        EXPECT_NE(ui.find("name=\"" + std::string(control.name) + "\""), std::string::npos) << control.name;
}

// Every control of the design's table, as the header gives it.
TEST(Layout, MatchesTheDesignsTable) {
    const auto rows = ControlsTable();
    ASSERT_EQ(rows.size(), std::size(kControls));
    for (const auto& row : rows) {
        const std::string& name = row.at("name");
        SCOPED_TRACE(name);
        const Control* control = Find(name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parent < 0 ? "" : kControls[control->parent].name, row.at("parent"));
        if (control->kind != Kind::TabSheet) {
            EXPECT_EQ(control->x, std::stoi(row.at("left")));
            EXPECT_EQ(control->y, std::stoi(row.at("top")));
            EXPECT_EQ(control->width, std::stoi(row.at("width")));
            EXPECT_EQ(control->height, std::stoi(row.at("height")));
        }
        EXPECT_EQ(control->kind == Kind::Edit ? control->text : control->caption_ja, row.at("text"));
        EXPECT_EQ(control->hint_ja, row.at("hint"));
        // A group frame has a place in the order and is no stop itself.
        EXPECT_EQ(control->tab_order, IntOr(row.at("tab"), -1));
        EXPECT_EQ(control->tab_index >= 0, !row.at("tab").empty() && control->kind != Kind::GroupBox);
    }
    EXPECT_EQ(kelvaro::layout::kClientWidth, std::stoi(rows.front().at("width")));
    EXPECT_EQ(kelvaro::layout::kClientHeight, std::stoi(rows.front().at("height")));
    EXPECT_EQ(std::string_view(kelvaro::layout::kTitle), rows.front().at("text"));
}

TEST(Layout, KnownControls) {
    const Control* key1 = Find("edtKey1");
    ASSERT_NE(key1, nullptr);
    EXPECT_EQ(key1->kind, Kind::Edit);
    EXPECT_STREQ(kControls[key1->parent].name, "TabSheet1");
    EXPECT_EQ(kControls[kControls[key1->parent].parent].kind, Kind::PageControl);
    EXPECT_EQ(key1->max_bytes, 32);
    EXPECT_STREQ(key1->hint_en, "Enter any text");
    EXPECT_STREQ(kControls[Find("Label1")->buddy].name, "edtKey1");
    EXPECT_TRUE(Find("edtImgPwd")->read_only);
    EXPECT_TRUE(Find("btnImagePwd")->is_default);
    EXPECT_TRUE(Find("btnRandomPwd")->is_default);
    EXPECT_FALSE(Find("btnCopyImgPwd")->is_default);
    EXPECT_TRUE(Find("chkUpperCase")->checked);
    EXPECT_FALSE(Find("chkToolTip")->checked);
    EXPECT_EQ(Find("edtRandomPwd")->max_bytes, 0);
    EXPECT_EQ(Find("PageControl1")->current, 0);
    // The length field starts with the engine's default length.
    EXPECT_EQ(Find("edtLen")->text, std::to_string(kelvaro::kDefaultPwdLength));
    EXPECT_EQ(std::string("Version ") + kelvaro::layout::kVersion, Find("Label8")->caption_ja);
}

// The one tab cycle of the window (both pages of a tabbed control, the
// hidden one passed over at run time) is the design's, from the table's tab
// order within each parent: a tabbed control is a stop followed by its pages'
// stops; a group frame is no stop, its controls are.
TEST(Layout, TabCycleIsTheDesigns) {
    const auto rows = ControlsTable();
    std::vector<std::string> design;
    const auto visit = [&](const auto& self, const std::string& parent) -> void {
        std::vector<std::map<std::string, std::string>> children;
        for (const auto& row : rows) {
            if (row.at("parent") == parent && !row.at("tab").empty())
                children.push_back(row);
        }
        std::sort(children.begin(), children.end(),
                  [](const auto& a, const auto& b) { return std::stoi(a.at("tab")) < std::stoi(b.at("tab")); });
        for (const auto& child : children) {
            if (child.at("class") != "QGroupBox")
                design.push_back(child.at("name"));
            if (child.at("class") == "QTabWidget") {
                for (const auto& row : rows) {
                    if (row.at("parent") == child.at("name"))
                        self(self, row.at("name"));
                }
            } else if (child.at("class") == "QGroupBox") {
                self(self, child.at("name"));
            }
        }
    };
    visit(visit, rows.front().at("name"));
    std::vector<std::string> header(static_cast<std::size_t>(kelvaro::layout::kTabStopCount));
    for (const Control& control : kControls) {
        if (control.tab_index >= 0)
            header.at(static_cast<std::size_t>(control.tab_index)) = control.name;
    }
    EXPECT_EQ(header, design);
}

// The tab cycle has each stop once, in order; every hint has its English.
TEST(Layout, TabCycleAndEnglish) {
    std::vector<int> seen(kelvaro::layout::kTabStopCount, 0);
    for (const Control& control : kControls) {
        if (control.tab_index >= 0) {
            ASSERT_LT(control.tab_index, kelvaro::layout::kTabStopCount);
            ++seen[static_cast<std::size_t>(control.tab_index)];
        }
        EXPECT_EQ(*control.hint_ja == '\0', *control.hint_en == '\0') << control.name;
        EXPECT_EQ(*control.caption_ja == '\0', *control.caption_en == '\0') << control.name;
    }
    for (int count : seen)
        EXPECT_EQ(count, 1);
}

}  // namespace
