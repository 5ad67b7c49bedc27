// What kelvaro makes of its command line, before the toolkit starts: its own
// --help and --version, the Qt toolkit's options (left for Qt to read), and
// anything else, which is a usage error. Plain C++, so that it can run where
// no window can open.
#pragma once

#include <string>

namespace kelvaro {

extern const char* const kWindowUsage;
extern const char* const kWindowHelp;
extern const char* const kWindowVersion;

struct CommandLine {
    enum class Action { kRun, kHelp, kVersion, kUsageError };
    Action action = Action::kRun;
    std::string usageError;  // for kUsageError: what was wrong, in one line
    std::string platform;    // the value of Qt's -platform, if given
    int platformAt = 0;      // where in argv that value is (0: not given)
    std::string display;     // the value of Qt's -display, if given
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace kelvaro
