// What every Kelvaro program says of its command line, built from its option
// table so that the synopsis, --help and the parser cannot drift apart: the
// usage text, the version text and the usage error.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace kelvaro {

// One option as --help lists it: its name, the value it takes ("" for none),
// and what it does (a '\n' starts another line of the text).
struct OptionHelp {
    std::string_view name;
    std::string_view value;
    std::string_view text;
};

// The options every program takes, listed last.
extern const OptionHelp kHelpOption;
extern const OptionHelp kVersionOption;

// "Usage: PROGRAM WORDS [--option VALUE]...\n       PROGRAM --help | --version\n":
// `words` the command and arguments before the options (may be empty).
std::string UsageText(std::string_view program, std::string_view words, std::span<const OptionHelp> options);

// The options' lines of --help, the texts in one column; then the help and
// version options.
std::string OptionLines(std::span<const OptionHelp> options);

// "PROGRAM VERSION\nbuilt from commit COMMIT\n".
std::string VersionText(std::string_view program, std::string_view version, std::string_view commit);

// A command line's result that is a usage error saying `what`: any result
// type with an Action::kUsageError and a usageError text.
template <class Result>
Result UsageError(std::string what) {
    Result result;
    result.action = Result::Action::kUsageError;
    result.usageError = std::move(what);
    return result;
}

}  // namespace kelvaro
