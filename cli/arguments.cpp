#include "arguments.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvaro/build_commit.h"
#include "kelvaro/field_table.h"
#include "shown_text.h"
#include "usage.h"

namespace kelvaro::cli {

namespace {

// The image command's options, in the order --help lists them. A flag
// clears the setting it names.
struct ImageOption {
    OptionHelp help;
    bool Arguments::*clears;
};
const ImageOption kImageOptions[] = {
    {{"--no-upper", "", "no upper-case letters (A-Z)"}, &Arguments::upper},
    {{"--no-lower", "", "no lower-case letters (a-z)"}, &Arguments::lower},
    {{"--no-digits", "", "no digits (0-9); with no class left, digits are taken"}, &Arguments::digits},
    {{"--length", "TEXT",
      "the length field's text, at most @LENGTH@ characters (default @DEFAULT@):\n"
      "a number is held to 4..16, other text gives 8"},
     nullptr},
#ifdef _WIN32
    // Windows has no locale's encoding: keywords piped in are UTF-8 unless named otherwise.
    {{"--input-encoding", "NAME",
      "the encoding of keywords piped in: UTF-8 (the default)\n"
      "or CP932 (Shift-JIS); text not valid in it is refused.\n"
      "Keywords typed at the console are read as Unicode."},
     nullptr},
#endif
    {{"--", "", "ends the options"}, nullptr},
};

#ifdef _WIN32
#define KELVARO_KEYWORD_TEXT                                                       \
    "of standard input (ending in LF or CR LF). Keyword1 is any text (piped: in\n" \
    "UTF-8 or the --input-encoding) that code page 932 can hold, at most @KEYWORD1@ bytes there (a\n"
#else
#define KELVARO_KEYWORD_TEXT                                                   \
    "of standard input (ending in LF or CR LF). Keyword1 is any text in the\n" \
    "locale's encoding that code page 932 can hold, at most @KEYWORD1@ bytes there (a\n"
#endif

std::vector<OptionHelp> ImageOptionHelp() {
    std::vector<OptionHelp> options;
    for (const ImageOption& option : kImageOptions)
        options.push_back(option.help);
    return options;
}

// The fields' limits and the length's default, filled in from the field
// table where the texts name them as @NAME@.
std::string FilledIn(std::string text) {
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

const std::string& UsageString() {
    static const std::string text = FilledIn(UsageText("kelvaro-cli", "image", ImageOptionHelp()));
    return text;
}

const std::string& HelpString() {
    static const std::string text =
        FilledIn(UsageString() +
                 "\n"
                 "Makes Kelvaro's image password: the password that Keyword1 and Keyword2 stand\n"
                 "for, byte for byte the one the Kelvaro window makes from the same keywords\n"
                 "and settings.\n"
                 "\n"
                 "The keywords are never arguments. When standard input is a terminal, they are\n"
                 "asked for on the terminal without echo; otherwise they are the first two lines\n" KELVARO_KEYWORD_TEXT
                 "double-byte character counts two); Keyword2 is a number, decimal or\n"
                 "hexadecimal ($FF, 0xFF), at most @KEYWORD2@ characters; other text counts as 0.\n"
                 "\n"
                 "Options of image:\n" +
                 OptionLines(ImageOptionHelp()) +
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
                 "'pwgen -s 16 1' or 'head -c 12 /dev/urandom | base64'.\n");
    return text;
}

const std::string& VersionString() {
    static const std::string text = VersionText("kelvaro-cli", KELVARO_VERSION, KELVARO_COMMIT);
    return text;
}

const ImageOption* FindFlag(std::string_view name) {
    for (const ImageOption& option : kImageOptions)
        if (option.clears && option.help.name == name)
            return &option;
    return nullptr;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

#ifdef _WIN32
// The names FieldInput knows (field_input_windows.cpp), in any case.
bool IsInputEncoding(std::string_view name) {
    std::string upper;
    for (char c : name)
        upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    for (const char* known : {"UTF-8", "UTF8", "CP932", "SHIFT_JIS", "SHIFT-JIS", "SJIS", "WINDOWS-31J"})
        if (upper == known)
            return true;
    return false;
}
#endif

}  // namespace

const char* Usage() { return UsageString().c_str(); }
const char* Help() { return HelpString().c_str(); }
const char* Version() { return VersionString().c_str(); }

Arguments ParseArguments(int argc, const char* const* argv) {
    if (argc < 2)
        return UsageError<Arguments>("no command given");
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
        return UsageError<Arguments>("unknown command: the first argument must be image, --help or --version");

    arguments.action = Arguments::Action::kImage;
    bool options = true;  // until "--"
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!options) {
            return UsageError<Arguments>(
                "unexpected argument " + std::to_string(i) +
                " (keywords are never arguments: they are read from the terminal or standard input)");
        } else if (argument == "--") {
            options = false;
        } else if (const ImageOption* flag = FindFlag(argument)) {
            arguments.*(flag->clears) = false;
        } else if (argument == "--length") {
            // The next argument whatever it is: "-5" is a length text too.
            if (i + 1 == argc)
                return UsageError<Arguments>("--length needs a text");
            arguments.lengthText = argv[++i];
        } else if (argument.starts_with("--length=")) {
            arguments.lengthText = argument.substr(std::string_view("--length=").size());
#ifdef _WIN32
        } else if (argument == "--input-encoding") {
            if (i + 1 == argc)
                return UsageError<Arguments>("--input-encoding needs a name");
            arguments.inputEncoding = argv[++i];
        } else if (argument.starts_with("--input-encoding=")) {
            arguments.inputEncoding = argument.substr(std::string_view("--input-encoding=").size());
#endif
        } else if (argument == "--help" || argument == "-h") {
            arguments.action = Arguments::Action::kHelp;
            return arguments;
        } else if (argument.starts_with("--")) {
            return UsageError<Arguments>("unknown option '" + ShownText(argument) + "'");
        } else if (argument.size() == 2 && argument[0] == '-' && IsLetter(argument[1])) {
            // A letter alone is no keyword worth hiding; "-5" or "-abc" may be.
            return UsageError<Arguments>("unknown option '" + ShownText(argument) + "'");
        } else if (argument.size() > 2 && argument[0] == '-' && IsLetter(argument[1])) {
            return UsageError<Arguments>(
                "unknown option in argument " + std::to_string(i) +
                " (the options are long ones, such as --length; keywords are never arguments)");
        } else {
            return UsageError<Arguments>(
                "unexpected argument " + std::to_string(i) +
                " (keywords are never arguments: they are read from the terminal or standard input)");
        }
    }
#ifdef _WIN32
    if (!IsInputEncoding(arguments.inputEncoding))
        return UsageError<Arguments>("unknown input encoding '" + ShownText(arguments.inputEncoding) +
                                     "' (the encodings are UTF-8 and CP932)");
#endif
    return arguments;
}

}  // namespace kelvaro::cli
