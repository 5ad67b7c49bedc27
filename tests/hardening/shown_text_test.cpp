// ShownText, which both programs repeat outside text with: what is escaped,
// what is kept, and where a long text is cut.
#include "shown_text.h"

#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

struct Case {
    const char* name;
    std::string text;
    bool utf8;
    std::size_t max;
    std::string shown;
};

TEST(ShownText, Table) {
    const std::string a64(64, 'a');
    const Case cases[] = {
        {"plain ASCII kept", "--length", true, 64, "--length"},
        {"C0 controls", "\x1b]0;x\x07", true, 64, "\\x1B]0;x\\x07"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), true, 64, "a\\x00b\\x7F"},
        {"C1 control by its code",
         "a\xc2\x9b"
         "b",
         true, 64, "a\\x9Bb"},
        {"bytes that are no UTF-8", "\xff\xfe", true, 64, "\\xFF\\xFE"},
        {"overlong form", "\xc0\x80", true, 64, "\\xC0\\x80"},
        {"surrogate", "\xed\xa0\x80", true, 64, "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", true, 64, "\\xF4\\x90\\x80\\x80"},
        {"sequence cut short", "x\xe2\x82", true, 64, "x\\xE2\\x82"},
        {"UTF-8 kept", "\xc3\xa9\xe2\x80\xa6\xf0\x9f\x94\x91", true, 64, "\xc3\xa9\xe2\x80\xa6\xf0\x9f\x94\x91"},
        {"past ASCII escaped when the locale is not UTF-8", "\xc3\xa9", false, 64, "\\xC3\\xA9"},
        {"64 characters kept whole", a64, true, 64, a64},
        {"the 65th cut, the whole length said", a64 + "b", true, 64, a64 + "... (65 bytes)"},
        {"a character counts one, however many bytes", "\xc3\xa9\xc3\xa9\xc3\xa9", true, 2,
         "\xc3\xa9\xc3\xa9... (6 bytes)"},
        {"an escaped byte counts one",
         "\x1b\x1b"
         "x",
         true, 2, "\\x1B\\x1B... (3 bytes)"},
        {"a byte counts one when not UTF-8", "\xc3\xa9x", false, 2, "\\xC3\\xA9... (3 bytes)"},
        {"empty", "", true, 64, ""},
        {"right-to-left override", "a\xe2\x80\xaetxt.exe", true, 64, "a\\u202Etxt.exe"},
        {"every bidirectional control",
         "\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x81\xa6\xe2\x81\xa7"
         "\xe2\x81\xa8\xe2\x81\xa9",
         true, 64, "\\u061C\\u200E\\u200F\\u202A\\u202B\\u202C\\u202D\\u2066\\u2067\\u2068\\u2069"},
        {"a bidirectional control counts one", "\xe2\x80\xae\xe2\x80\xaex", true, 2, "\\u202E\\u202E... (7 bytes)"},
        {"its neighbours kept", "\xe2\x80\x8d\xe2\x81\xa0\xe2\x80\xaf", true, 64,
         "\xe2\x80\x8d\xe2\x81\xa0\xe2\x80\xaf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText(c.text, c.utf8, c.max), c.shown);
    }
}

#ifdef _WIN32
// Windows has no locale's encoding: UTF-8 is kept where standard error is no
// console (here, the test runner's pipe).
TEST(ShownText, KeepsUtf8ForAPipe) { EXPECT_EQ(ShownText("\xc3\xa9\x1b"), "\xc3\xa9\\x1B"); }
#else
TEST(ShownText, FollowsTheLocale) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(ShownText("\xc3\xa9\x1b"), "\xc3\xa9\\x1B");
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(ShownText("\xc3\xa9\x1b"), "\\xC3\\xA9\\x1B");
}
#endif

}  // namespace
}  // namespace kelvaro
