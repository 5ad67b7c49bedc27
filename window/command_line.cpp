#include "command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "shown_text.h"

namespace kelvaro {

const char* const kWindowUsage =
    "Usage: kelvaro [Qt toolkit options]\n"
    "       kelvaro --help | --version\n";

const char* const kWindowHelp =
    "Usage: kelvaro [Qt toolkit options]\n"
    "       kelvaro --help | --version\n"
    "\n"
    "Opens Kelvaro's window, which makes passwords: the image password, which\n"
    "two keywords stand for (the same keywords and settings always give the same\n"
    "password), and a random password. The window needs a graphical session\n"
    "(X11 or Wayland); kelvaro-cli makes the same image passwords in a terminal.\n"
    "\n"
    "Options:\n"
    "  -h, --help       show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "The Qt toolkit's own options work as in every Qt program, for instance\n"
    "-platform NAME, -display DISPLAY, -style NAME, -reverse.\n"
    "\n"
    "Exit status: 0 when the window was closed, 1 when no window can be opened\n"
    "(no graphical session), 2 for a misused command line.\n";

const char* const kWindowVersion = "kelvaro " KELVARO_VERSION "\n";

namespace {

// The options Qt's application objects and its X11 and other platform
// plugins read from the command line, without their leading dash; Qt also
// takes them with two dashes.
constexpr std::array<std::string_view, 16> kQtOptionsWithValue = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "geometry",
    "qwindowtitle",
    "title",
    "qwindowicon",
    "icon",
    "session",
    "style",
    "stylesheet",
    "display",
    "name",
    "visual",
};
constexpr std::array<std::string_view, 6> kQtFlags = {"reverse", "testability", "widgetcount",
                                                      "sync",    "nograb",      "dograb"};
constexpr std::array<std::string_view, 3> kQtOptionsWithEquals = {"style=", "stylesheet=", "qmljsdebugger="};

bool Contains(const auto& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

CommandLine UsageError(std::string what) {
    CommandLine line;
    line.action = CommandLine::Action::kUsageError;
    line.usageError = std::move(what);
    return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            line.action = CommandLine::Action::kHelp;
            return line;
        }
        if (argument == "--version") {
            line.action = CommandLine::Action::kVersion;
            return line;
        }
        if (argument.size() < 2 || argument[0] != '-')
            return UsageError("unexpected argument " + std::to_string(i) + " (kelvaro takes options only)");
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        if (Contains(kQtFlags, name))
            continue;
        if (std::any_of(kQtOptionsWithEquals.begin(), kQtOptionsWithEquals.end(),
                        [name](std::string_view prefix) { return name.starts_with(prefix); }))
            continue;
        if (!Contains(kQtOptionsWithValue, name))
            return UsageError("unknown option '" + ShownText(argument, true) + "'");
        if (i + 1 == argc)
            return UsageError("option '" + ShownText(argument, true) + "' needs a value");
        const std::string_view value = argv[++i];
        if (name == "platform") {
            line.platform = value;
            line.platformAt = i;
        }
        if (name == "display")
            line.display = value;
    }
    return line;
}

}  // namespace kelvaro
