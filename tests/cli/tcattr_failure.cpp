// Preloaded into kelvaro-cli by the job-control test: makes tcgetattr or
// tcsetattr (named by KELVARO_TEST_FAIL) fail with EIO, as on a terminal
// that is hung up or is no terminal, so that the refusal can be seen; makes
// tcsetattr keep one setting as the terminal has it (named by
// KELVARO_TEST_KEEP: iuclc, extproc, iutf8 or erase) and still succeed, as a
// terminal does that ignores part of a request; and writes one line for
// each call (its name) to the file KELVARO_TEST_LOG names, so that the test
// sees every change of the terminal's mode.
#include <dlfcn.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool Fails(const char* name) {
    const char* which = std::getenv("KELVARO_TEST_FAIL");
    return which && std::strcmp(which, name) == 0;
}

void Log(const char* line) {
    const char* path = std::getenv("KELVARO_TEST_LOG");
    if (!path)
        return;
    const int saved = errno;
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        (void)!write(fd, line, std::strlen(line));
        close(fd);
    }
    errno = saved;
}

bool Keeps(const char* name) {
    const char* which = std::getenv("KELVARO_TEST_KEEP");
    return which && std::strcmp(which, name) == 0;
}

// `wanted` with the setting KELVARO_TEST_KEEP names as it is now on `fd`.
void KeepSetting(int fd, struct termios& wanted) {
    if (!std::getenv("KELVARO_TEST_KEEP"))
        return;
    using Real = int (*)(int, struct termios*);
    struct termios now {};
    if (reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcgetattr"))(fd, &now) != 0)
        return;
    const auto keep = [](tcflag_t& flags, tcflag_t current, tcflag_t flag) {
        flags = (flags & ~flag) | (current & flag);
    };
    if (Keeps("iuclc"))
        keep(wanted.c_iflag, now.c_iflag, IUCLC);
    if (Keeps("iutf8"))
        keep(wanted.c_iflag, now.c_iflag, IUTF8);
    if (Keeps("extproc"))
        keep(wanted.c_lflag, now.c_lflag, EXTPROC);
    if (Keeps("erase"))
        wanted.c_cc[VERASE] = now.c_cc[VERASE];
}

}  // namespace

extern "C" int tcgetattr(int fd, struct termios* mode) {
    Log("tcgetattr\n");
    if (Fails("tcgetattr")) {
        errno = EIO;
        return -1;
    }
    using Real = int (*)(int, struct termios*);
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcgetattr"))(fd, mode);
}

extern "C" int tcsetattr(int fd, int when, const struct termios* mode) {
    Log("tcsetattr\n");
    if (Fails("tcsetattr")) {
        errno = EIO;
        return -1;
    }
    struct termios wanted = *mode;
    KeepSetting(fd, wanted);
    using Real = int (*)(int, int, const struct termios*);
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"))(fd, when, &wanted);
}
