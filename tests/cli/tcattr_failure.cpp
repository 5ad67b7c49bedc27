// Preloaded into kelvaro-cli by the job-control test: makes tcgetattr or
// tcsetattr (named by KELVARO_TEST_FAIL) fail with EIO, as on a terminal
// that is hung up or is no terminal, so that the refusal can be seen.
#include <dlfcn.h>
#include <termios.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool Fails(const char* name) {
    const char* which = std::getenv("KELVARO_TEST_FAIL");
    return which && std::strcmp(which, name) == 0;
}

}  // namespace

extern "C" int tcgetattr(int fd, struct termios* mode) {
    if (Fails("tcgetattr")) {
        errno = EIO;
        return -1;
    }
    using Real = int (*)(int, struct termios*);
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcgetattr"))(fd, mode);
}

extern "C" int tcsetattr(int fd, int when, const struct termios* mode) {
    if (Fails("tcsetattr")) {
        errno = EIO;
        return -1;
    }
    using Real = int (*)(int, int, const struct termios*);
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"))(fd, when, mode);
}
