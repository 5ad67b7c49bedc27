#include "process_hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace kelvaro {

std::vector<std::string> HardenProcess() {
    std::vector<std::string> failures;
    const rlimit noCore{0, 0};
    if (setrlimit(RLIMIT_CORE, &noCore) != 0)
        failures.push_back(std::string("cannot set the core file limit to 0: ") + std::strerror(errno));
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        failures.push_back(std::string("cannot make the process non-dumpable: ") + std::strerror(errno));
    return failures;
}

}  // namespace kelvaro
