// kelvaro-cli: Kelvaro's image password in a terminal.
#include <clocale>
#include <cstdio>
#include <exception>
#include <string>

#include "arguments.h"
#include "image_command.h"
#include "process_hardening.h"

#ifdef _WIN32
// Windows: wmain (main_windows.cpp) passes the command line on as UTF-8.
int KelvaroCliMain(int argc, char** argv) {
#else
int main(int argc, char** argv) {
    // The keywords are read in the locale's encoding.
    std::setlocale(LC_CTYPE, "");
#endif
    using kelvaro::cli::Arguments;
    // Before any keyword exists: no core file, no debugger of the same user.
    // A failure (not expected on Linux) is told, and the command goes on.
    for (const std::string& failure : kelvaro::HardenProcess())
        std::fprintf(stderr, "kelvaro-cli: %s\n", failure.c_str());

    const Arguments arguments = kelvaro::cli::ParseArguments(argc, argv);
    try {
        switch (arguments.action) {
            case Arguments::Action::kHelp:
                std::fputs(kelvaro::cli::Help(), stdout);
                return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
            case Arguments::Action::kVersion:
                std::fputs(kelvaro::cli::Version(), stdout);
                return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
            case Arguments::Action::kImage:
                return kelvaro::cli::RunImage(arguments);
            case Arguments::Action::kUsageError:
                break;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvaro-cli: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "kelvaro-cli: %s\n%sTry 'kelvaro-cli --help' for more information.\n",
                 arguments.usageError.c_str(), kelvaro::cli::Usage());
    return 2;
}
