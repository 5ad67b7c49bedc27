/*
 * Composes the usage, option and version texts as strings and returns them, printing nothing.
 * UsageText and OptionLines both go through AppendOption, so an option reads the same in the
 * synopsis and in the list. Nothing is kept between calls.
 */
#include "usage.h"

namespace kelvaro {
namespace {

// The column the options' texts start in.
constexpr std::size_t kTextColumn = 19;

// "--length TEXT"
void AppendOption(std::string& text, const OptionHelp& option) {
    text.append(option.name);
    if (!option.value.empty())
        text.append(" ").append(option.value);
}

}  // namespace

const OptionHelp kHelpOption = {"-h, --help", "", "show this help and exit"};
const OptionHelp kVersionOption = {"--version", "", "show the version and exit"};

std::string UsageText(std::string_view program, std::string_view words, std::span<const OptionHelp> options) {
    std::string text = "Usage: ";
    text.append(program);
    if (!words.empty())
        text.append(" ").append(words);
    for (const OptionHelp& option : options) {
        text.append(" [");
        AppendOption(text, option);
        text.append("]");
    }
    // Seven spaces, the width of "Usage: ", put both program names in one column.
    return text.append("\n       ").append(program).append(" --help | --version\n");
}

std::string OptionLines(std::span<const OptionHelp> options) {
    std::string text;
    auto add = [&text](const OptionHelp& option) {
        const std::size_t start = text.size();
        text.append("  ");
        AppendOption(text, option);
        const std::size_t used = text.size() - start;
        // Two leading spaces and "--version" use 11 columns, so 8 spaces follow; from 19 on, one
        // space still parts name and text, and the unsigned subtraction cannot wrap.
        text.append(used < kTextColumn ? kTextColumn - used : 1, ' ');
        std::string_view rest = option.text;
        // The first pass runs even for an empty text, which still needs its newline.
        for (bool first = true; first || !rest.empty(); first = false) {
            const std::size_t end = rest.find('\n');
            if (!first)
                text.append(kTextColumn, ' ');
            text.append(rest.substr(0, end)).append("\n");
            // Without the npos test, end + 1 would wrap to 0 and the loop would never end.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    };
    for (const OptionHelp& option : options)
        add(option);
    add(kHelpOption);
    add(kVersionOption);
    return text;
}

std::string VersionText(std::string_view program, std::string_view version, std::string_view commit) {
    std::string text(program);
    return text.append(" ").append(version).append("\nbuilt from commit ").append(commit).append("\n");
}

}  // namespace kelvaro
