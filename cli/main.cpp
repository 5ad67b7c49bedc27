// kelvaro-cli: Kelvaro's image password in a terminal.
#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <exception>

#include "arguments.h"
#include "image_command.h"

int main(int argc, char** argv) {
    using kelvaro::cli::Arguments;
    // The keywords are read in the locale's encoding.
    std::setlocale(LC_CTYPE, "");
    // A core file would hold the keywords.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    const Arguments arguments = kelvaro::cli::ParseArguments(argc, argv);
    try {
        switch (arguments.action) {
        case Arguments::Action::kHelp:
            std::fputs(kelvaro::cli::kHelp, stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        case Arguments::Action::kVersion:
            std::fputs(kelvaro::cli::kVersion, stdout);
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
                 arguments.usageError.c_str(), kelvaro::cli::kUsage);
    return 2;
}
