// The keyboard decisions a front without a toolkit takes from the layout
// table (kelvaro/front_rules.h): the keyboard table the Qt window and the
// page are tested with, played through the rules as the Win32 window uses
// them; the tab order against the window's source; the hints' owners against
// the design's table of controls.
#include "kelvaro/front_rules.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace front = kelvaro::front;
using kelvaro::layout::Control;
using kelvaro::layout::kControls;
using kelvaro::layout::Kind;

using kelvaro::test_data::ReadFile;

// A tab-separated file's lines after its header and comments, split into cells.
std::vector<std::vector<std::string>> TsvRows(const char* path) {
    auto lines = kelvaro::test_data::TsvLines(path);
    if (!lines.empty())
        lines.erase(lines.begin());
    return lines;
}

const Control& At(int index) { return kControls[static_cast<std::size_t>(index)]; }

int Index(std::string_view name) {
    const int index = front::IndexOf(name);
    EXPECT_GE(index, 0) << name;
    return index;
}

const char* NameOf(int index) { return index < 0 ? "(none)" : At(index).name; }

// The pages shown in a mode: Mode 1 or Mode 2 on the left, the settings always.
front::PageShown ShownIn(int mode) {
    const int hidden = Index(mode == 1 ? "TabSheet2" : "TabSheet1");
    return [hidden](int page) { return page != hidden; };
}

std::vector<std::string> Names(const std::vector<int>& indices) {
    std::vector<std::string> names;
    for (int i : indices)
        names.emplace_back(NameOf(i));
    return names;
}

// ---- The keyboard table.

struct Keys {
    bool ctrl = false, shift = false, alt = false, meta = false;
    std::string key;
};

Keys ParseKeys(const std::string& text) {
    Keys keys;
    std::istringstream parts(text);
    std::vector<std::string> names;
    for (std::string part; std::getline(parts, part, '+');)
        names.push_back(part);
    keys.key = names.back();
    names.pop_back();
    for (const std::string& m : names) {
        keys.ctrl = keys.ctrl || m == "Ctrl";
        keys.shift = keys.shift || m == "Shift";
        keys.alt = keys.alt || m == "Alt";
        keys.meta = keys.meta || m == "Meta";
        EXPECT_TRUE(m == "Ctrl" || m == "Shift" || m == "Alt" || m == "Meta") << text;
    }
    return keys;
}

// What the window shows after the keys, in the table's words.
struct Outcome {
    int mode;
    int focus;
    bool image = false, random = false, closed = false;

    std::string Text() const {
        if (closed)
            return "closed";
        return "mode" + std::to_string(mode) + " " + NameOf(focus) + " img" + (image ? "" : "-") + " rnd" +
               (random ? "" : "-");
    }
    void Click(int button) {
        const std::string_view name = NameOf(button);
        image = image || name == "btnImagePwd";
        random = random || name == "btnRandomPwd";
        closed = closed || name == "btnEnd";
    }
    // An accelerator's control: a button clicked where the focus is, a
    // label's field focused (no row ticks a box).
    void Activate(int target) {
        if (target < 0)
            return;
        if (At(target).kind == Kind::Label)
            focus = At(target).buddy;
        else
            Click(target);
    }
};

bool IsLetterOrDigit(const std::string& key) {
    return key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9'));
}

// The row's outcome where the rules decide it: Enter away from a button (the
// default button), Alt with a letter or digit and a plain one on a button or
// check box (the accelerator), Ctrl+Tab inside a page (the new page's first
// stop). The rest the window answers alone (Space, Escape, the arrows, Enter
// on a button or with a modifier, typing into a field): nullopt.
std::optional<Outcome> Play(int mode, int focus, const Keys& keys) {
    Outcome out{mode, focus};
    const front::PageShown shown = ShownIn(mode);
    const bool onButton = At(focus).kind == Kind::Button || At(focus).kind == Kind::CheckBox;
    if ((keys.key == "Enter" || keys.key == "KeypadEnter") && !keys.ctrl && !keys.shift && !keys.alt) {
        if (At(focus).kind == Kind::Button)
            return std::nullopt;
        out.Click(front::EnterTarget(shown));
        return out;
    }
    if (keys.alt && !keys.ctrl) {
        // With Shift a digit types punctuation, which no caption has.
        const bool typesLetterOrDigit = IsLetterOrDigit(keys.key) && !(keys.shift && keys.key[0] <= '9');
        out.Activate(typesLetterOrDigit ? front::AcceleratorTarget(keys.key[0], shown) : -1);
        return out;
    }
    if (!keys.ctrl && !keys.alt && !keys.shift && !keys.meta && IsLetterOrDigit(keys.key) && onButton) {
        // The letter as typed, lower case.
        out.Activate(front::AcceleratorTarget(static_cast<char>(keys.key[0] | 0x20), shown));
        return out;
    }
    if (keys.key == "Tab" && keys.ctrl && !keys.alt) {
        int tabs = focus;
        while (tabs >= 0 && At(tabs).kind != Kind::PageControl)
            tabs = At(tabs).parent;
        if (tabs != Index("PageControl1"))
            return out;  // the settings' strip has one page, Quit none: nothing changes
        if (focus == tabs)
            return std::nullopt;  // the strip keeps the focus: the window's own
        out.mode = mode == 1 ? 2 : 1;
        out.focus = front::FirstStopOf(Index(out.mode == 1 ? "TabSheet1" : "TabSheet2"), ShownIn(out.mode));
        return out;
    }
    return std::nullopt;
}

TEST(FrontRules, TheKeyboardTable) {
    const auto rows = TsvRows(KELVARO_KEYBOARD_CASES);
    ASSERT_GT(rows.size(), 30u);
    std::size_t played = 0;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 5u);
        const std::string& name = row[0];
        const int mode = std::stoi(row[1]);
        const std::optional<Outcome> out = Play(mode, Index(row[2]), ParseKeys(row[3]));
        if (!out)
            continue;
        ++played;
        EXPECT_EQ(out->Text(), row[4]) << name << " (" << row[3] << " on " << row[2] << ", mode " << mode << ")";
    }
    // Most of the table is the rules' to decide; a change in how it is read
    // that left them out would pass in silence.
    EXPECT_GE(played, 25u);
}

// ---- Tab order, against the window's source.

// The <tabstops> of window/Main.ui.in: the one order, over both pages.
std::vector<std::string> SourceTabStops() {
    const std::string ui = ReadFile(KELVARO_MAIN_UI);
    std::vector<std::string> stops;
    const std::string open = "<tabstop>", close = "</tabstop>";
    for (std::size_t at = ui.find(open); at != std::string::npos; at = ui.find(open, at)) {
        at += open.size();
        const std::size_t end = ui.find(close, at);
        stops.push_back(ui.substr(at, end - at));
    }
    return stops;
}

TEST(FrontRules, TabStopsAreTheSourcesOrderOnTheShownPages) {
    const std::vector<std::string> source = SourceTabStops();
    ASSERT_GT(source.size(), 10u);
    for (int mode : {1, 2}) {
        const front::PageShown shown = ShownIn(mode);
        std::vector<std::string> expected;
        for (const std::string& name : source)
            if (front::OnShownPage(Index(name), shown))
                expected.push_back(name);
        EXPECT_EQ(Names(front::TabStops(shown)), expected) << "mode " << mode;
    }
}

TEST(FrontRules, TabAndShiftTabCycle) {
    const front::PageShown mode1 = ShownIn(1);
    const std::vector<int> stops = front::TabStops(mode1);
    ASSERT_GT(stops.size(), 2u);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const int next = stops[(i + 1) % stops.size()];
        EXPECT_EQ(front::NextStop(stops[i], true, mode1), next) << NameOf(stops[i]);
        EXPECT_EQ(front::NextStop(next, false, mode1), stops[i]) << NameOf(next);
    }
    // From what is no stop: a label, the form, a control of the hidden page, none.
    struct {
        const char* from;
        bool forward;
        const char* to;
    } const cases[] = {
        {"Label1", true, "PageControl1"},       {"Label1", false, "btnEnd"},
        {"Form1", true, "PageControl1"},        {"GroupBox1", false, "btnEnd"},
        {"edtRandomPwd", true, "PageControl1"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(NameOf(front::NextStop(Index(c.from), c.forward, mode1)), c.to) << c.from;
    EXPECT_STREQ(NameOf(front::NextStop(-1, true, mode1)), "PageControl1");
}

TEST(FrontRules, FirstStopOfAPage) {
    struct {
        const char* page;
        int mode;
        const char* first;
    } const cases[] = {
        {"TabSheet1", 1, "edtKey1"},      {"TabSheet2", 2, "edtRandomPwd"}, {"TabSheet3", 1, "chkUpperCase"},
        {"TabSheet3", 2, "chkUpperCase"}, {"TabSheet2", 1, "(none)"},       {"GroupBox2", 1, "edtLen"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(NameOf(front::FirstStopOf(Index(c.page), ShownIn(c.mode))), c.first) << c.page;
}

TEST(FrontRules, NothingAnswersOnAHiddenPage) {
    const front::PageShown none = [](int page) { return At(page).kind != Kind::TabSheet; };
    EXPECT_EQ(front::EnterTarget(none), -1);
    EXPECT_EQ(front::AcceleratorTarget('G', none), -1);
    EXPECT_STREQ(NameOf(front::AcceleratorTarget('q', none)), "btnEnd");
    EXPECT_FALSE(front::OnShownPage(Index("chkNumber"), none));
    EXPECT_TRUE(front::OnShownPage(Index("btnEnd"), none));
    EXPECT_EQ(front::AcceleratorTarget(0, ShownIn(1)), -1);
    EXPECT_EQ(front::IndexOf("edtNone"), -1);
}

TEST(FrontRules, MnemonicOfACaption) {
    struct {
        const char* caption;
        char letter;
    } const cases[] = {
        {"Generate(&G)", 'G'}, {"Keyword1(&1)：", '1'},
        {"&quit", 'Q'},        {"a&&b", 0},
        {"a&&&b", 'B'},        {"&&&&", 0},
        {"end&", 0},           {"", 0},
        {"x&y&z", 'Y'},        {"Mode 1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(front::MnemonicOf(c.caption), c.letter) << c.caption;
}

// ---- Hints, against the design's table of controls: a control without a
// hint of its own shows its nearest enclosing control's.

TEST(FrontRules, HintOwnersAreTheNearestControlWithAHint) {
    const auto rows = TsvRows(KELVARO_WINDOW_CONTROLS);
    ASSERT_EQ(rows.size(), std::size(kControls));
    std::map<std::string, std::pair<std::string, bool>> parentAndHint;  // name: its parent, whether it has a hint
    for (const auto& row : rows)
        parentAndHint[row[0]] = {row[2], !row[8].empty()};
    for (const auto& row : rows) {
        std::string owner = row[0];
        while (!owner.empty() && !parentAndHint[owner].second)
            owner = parentAndHint[owner].first;
        const int control = Index(row[0]);
        EXPECT_STREQ(NameOf(front::HintOwner(control, false)), owner.empty() ? "(none)" : owner.c_str()) << row[0];
        EXPECT_EQ(front::HintOwner(control, true), front::HintOwner(control, false)) << row[0];
    }
}

}  // namespace
