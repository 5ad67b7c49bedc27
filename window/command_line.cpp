#include "command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kelvaro/build_commit.h"
#include "shown_text.h"
#include "usage.h"

namespace kelvaro {

namespace {

// kelvaro's own options are --help and --version alone; the rest are Qt's.
const std::string& UsageString() {
    static const std::string text = UsageText("kelvaro", "[Qt toolkit options]", {});
    return text;
}

const std::string& HelpString() {
    static const std::string text = UsageString() +
                                    "\n"
                                    "Opens Kelvaro's window, which makes passwords: the image password, which\n"
                                    "two keywords stand for (the same keywords and settings always give the same\n"
                                    "password), and a random password. The window needs a graphical session\n"
                                    "(X11 or Wayland); kelvaro-cli makes the same image passwords in a terminal.\n"
                                    "\n"
                                    "Options:\n" +
                                    OptionLines({}) +
                                    "\n"
                                    "The Qt toolkit's own options work as in every Qt program, for instance\n"
                                    "-platform NAME, -display DISPLAY, -style NAME, -reverse.\n"
                                    "\n"
                                    "Exit status: 0 when the window was closed, 1 when no window can be opened\n"
                                    "(no graphical session), 2 for a misused command line.\n";
    return text;
}

const std::string& VersionString() {
    static const std::string text = VersionText("kelvaro", KELVARO_VERSION, KELVARO_COMMIT);
    return text;
}

}  // namespace

const char* const kWindowUsage = UsageString().c_str();
const char* const kWindowHelp = HelpString().c_str();
const char* const kWindowVersion = VersionString().c_str();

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
            return UsageError<CommandLine>("unexpected argument " + std::to_string(i) +
                                           " (kelvaro takes options only)");
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        if (Contains(kQtFlags, name))
            continue;
        if (std::any_of(kQtOptionsWithEquals.begin(), kQtOptionsWithEquals.end(),
                        [name](std::string_view prefix) { return name.starts_with(prefix); }))
            continue;
        if (!Contains(kQtOptionsWithValue, name))
            return UsageError<CommandLine>("unknown option '" + ShownText(argument, true) + "'");
        if (i + 1 == argc)
            return UsageError<CommandLine>("option '" + ShownText(argument, true) + "' needs a value");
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
