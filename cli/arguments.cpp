#include "arguments.h"

#include <string>
#include <string_view>
#include <utility>

#include "kelvaro/field_table.h"

#include "shown_text.h"

namespace kelvaro::cli {

const char* const kVersion = "kelvaro-cli " KELVARO_VERSION "\n";

const char* const kUsage =
    "Usage: kelvaro-cli image [--no-upper] [--no-lower] [--no-digits] [--length TEXT] [--]\n"
    "       kelvaro-cli --help | --version\n";

namespace {

// The help with the fields' limits and the length's default in @NAME@ places,
// filled in from the field table.
const char* const kHelpText =
    "Usage: kelvaro-cli image [--no-upper] [--no-lower] [--no-digits] [--length TEXT] [--]\n"
    "       kelvaro-cli --help | --version\n"
    "\n"
    "Makes Kelvaro's image password: the password that Keyword1 and Keyword2 stand\n"
    "for, byte for byte the one the Kelvaro window makes from the same keywords\n"
    "and settings.\n"
    "\n"
    "The keywords are never arguments. When standard input is a terminal, they are\n"
    "asked for on the terminal without echo; otherwise they are the first two lines\n"
    "of standard input (ending in LF or CR LF). Keyword1 is any text in the\n"
    "locale's encoding that code page 932 can hold, at most @KEYWORD1@ bytes there (a\n"
    "double-byte character counts two); Keyword2 is a number, decimal or\n"
    "hexadecimal ($FF, 0xFF), at most @KEYWORD2@ characters; other text counts as 0.\n"
    "\n"
    "Options of image:\n"
    "  --no-upper       no upper-case letters (A-Z)\n"
    "  --no-lower       no lower-case letters (a-z)\n"
    "  --no-digits      no digits (0-9); with no class left, digits are taken\n"
    "  --length TEXT    the length field's text, at most @LENGTH@ characters (default @DEFAULT@):\n"
    "                   a number is held to 4..16, other text gives 8\n"
    "  --               ends the options\n"
    "  -h, --help       show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "The password and a newline go to standard output, and nothing else. What the\n"
    "window would write back into its fields (Keyword2 shown as \"0\", the corrected\n"
    "length, the digits class taken) is said on standard error, one line each.\n"
    "\n"
    "Exit status: 0 when the password was made, 1 for input the window's fields\n"
    "cannot hold (no password then), 2 for a misused command line.\n"
    "\n"
    "There is no random password here. The window's random password is seeded\n"
    "from the clock in whole seconds, so anyone who knows roughly when it was\n"
    "made can find it. Use the system's generator instead, for instance\n"
    "'pwgen -s 16 1' or 'head -c 12 /dev/urandom | base64'.\n";

std::string HelpText() {
    std::string text = kHelpText;
    const std::pair<std::string_view, std::string> fills[] = {
        {"@KEYWORD1@", std::to_string(kKeyword1MaxBytes)},
        {"@KEYWORD2@", std::to_string(kKeyword2MaxBytes)},
        {"@LENGTH@", std::to_string(kLengthMaxBytes)},
        {"@DEFAULT@", std::string(kDefaultLengthText)},
    };
    for (const auto& [mark, value] : fills)
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    return text;
}

const std::string g_help = HelpText();

}  // namespace

const char* const kHelp = g_help.c_str();

namespace {

Arguments UsageError(std::string what) {
    Arguments arguments;
    arguments.action = Arguments::Action::kUsageError;
    arguments.usageError = std::move(what);
    return arguments;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

Arguments ParseArguments(int argc, const char* const* argv) {
    if (argc < 2)
        return UsageError("no command given");
    const std::string_view command = argv[1];
    Arguments arguments;
    if (command == "--help" || command == "-h") {
        arguments.action = Arguments::Action::kHelp;
        return arguments;
    }
    if (command == "--version") {
        arguments.action = Arguments::Action::kVersion;
        return arguments;
    }
    // A mistaken argument may be a keyword typed in the wrong place, so
    // none is repeated in a message except a long option.
    if (command != "image")
        return UsageError("unknown command: the first argument must be image, --help or --version");

    arguments.action = Arguments::Action::kImage;
    bool options = true;  // until "--"
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!options) {
            return UsageError("unexpected argument " + std::to_string(i) +
                              " (keywords are never arguments: they are read from the terminal or standard input)");
        } else if (argument == "--") {
            options = false;
        } else if (argument == "--no-upper") {
            arguments.upper = false;
        } else if (argument == "--no-lower") {
            arguments.lower = false;
        } else if (argument == "--no-digits") {
            arguments.digits = false;
        } else if (argument == "--length") {
            // The next argument whatever it is: "-5" is a length text too.
            if (i + 1 == argc)
                return UsageError("--length needs a text");
            arguments.lengthText = argv[++i];
        } else if (argument.starts_with("--length=")) {
            arguments.lengthText = argument.substr(std::string_view("--length=").size());
        } else if (argument == "--help" || argument == "-h") {
            arguments.action = Arguments::Action::kHelp;
            return arguments;
        } else if (argument.starts_with("--")) {
            return UsageError("unknown option '" + ShownText(argument) + "'");
        } else if (argument.size() == 2 && argument[0] == '-' && IsLetter(argument[1])) {
            // A letter alone is no keyword worth hiding; "-5" or "-abc" may be.
            return UsageError("unknown option '" + ShownText(argument) + "'");
        } else if (argument.size() > 2 && argument[0] == '-' && IsLetter(argument[1])) {
            return UsageError("unknown option in argument " + std::to_string(i) +
                              " (the options are long ones, such as --length; keywords are never arguments)");
        } else {
            return UsageError("unexpected argument " + std::to_string(i) +
                              " (keywords are never arguments: they are read from the terminal or standard input)");
        }
    }
    return arguments;
}

}  // namespace kelvaro::cli
