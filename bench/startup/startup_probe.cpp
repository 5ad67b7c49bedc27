// Starts a program and measures how long it takes until a window with a given
// title is viewable, then its peak resident memory, then stops it.
//   startup_probe <title> <settle ms> <program> [args...]
// Prints one line: "map_ms=<t> hwm_mapped_kib=<k> hwm_kib=<k> cpu_ms=<c>"
// (hwm_kib is read after the settle; cpu_ms is user+system time at that point).
// The window is looked for in-process every millisecond, so that the polling
// takes next to no CPU time from the program being measured.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The window's title: _NET_WM_NAME (UTF-8) if set, else WM_NAME.
std::string Title(Display* display, Window window, Atom netWmName, Atom utf8) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && type == utf8) {
        title.assign(reinterpret_cast<char*>(data), count);
    } else {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    if (data != nullptr)
        XFree(data);
    return title;
}

// Whether a viewable window titled `title` is at or below `window`.
bool FindViewable(Display* display, Window window, const std::string& title, Atom netWmName, Atom utf8) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    if (attributes.map_state != IsViewable && window != DefaultRootWindow(display))
        return false;
    if (window != DefaultRootWindow(display) && Title(display, window, netWmName, utf8) == title)
        return true;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = FindViewable(display, children[i], title, netWmName, utf8);
    if (children != nullptr)
        XFree(children);
    return found;
}

// A field of /proc/<pid>/status in kiB, or -1.
long StatusKib(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::atol(line.c_str() + length + 1);
    return -1;
}

// User plus system CPU time of the process so far, in ms, or -1.
double CpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // After the command come state (field 3) ... utime (14) and stime (15).
    unsigned long utime = 0, stime = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            utime = std::stoul(field);
        if (index == 15)
            stime = std::stoul(field);
    }
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <title> <settle ms> <program> [args...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const int settleMs = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 2;
    }
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // A window of the program may vanish between listing and asking about it.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    const double start = NowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        std::perror(argv[3]);
        _exit(127);
    }
    if (pid < 0) {
        std::perror("fork");
        return 2;
    }

    double mapped = -1;
    while (mapped < 0) {
        if (FindViewable(display, DefaultRootWindow(display), title, netWmName, utf8)) {
            mapped = NowMs();
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "%s exited before its window showed\n", argv[3]);
            return 1;
        }
        if (NowMs() - start > 30000) {
            std::fprintf(stderr, "no window titled \"%s\" within 30 s\n", title.c_str());
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        usleep(1000);
    }
    const long hwmMapped = StatusKib(pid, "VmHWM");
    usleep(static_cast<useconds_t>(settleMs) * 1000);
    const long hwm = StatusKib(pid, "VmHWM");
    const double cpu = CpuMs(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    std::printf("map_ms=%.2f hwm_mapped_kib=%ld hwm_kib=%ld cpu_ms=%.0f\n", mapped - start, hwmMapped, hwm, cpu);
    return 0;
}
