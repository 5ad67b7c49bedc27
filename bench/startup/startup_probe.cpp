// Starts a program and measures how long it takes until a window with a given
// title is viewable and until its first frame has been drawn, then its peak
// resident memory, then stops it.
//   startup_probe <title> <settle ms> <program> [args...]
// Prints one line:
//   "map_ms=<t> frame_ms=<t> hwm_mapped_kib=<k> hwm_kib=<k> cpu_ms=<c>"
// (hwm_kib is read after the settle; cpu_ms is user+system time at that point).
// The window is looked for in-process every millisecond, so that the polling
// takes next to no CPU time from the program being measured. The first frame
// is the first image the program puts into the window once it is viewable
// (PutImage, or MIT-SHM's ShmPutImage, which Qt's raster backing store
// uses), seen through the X server's RECORD extension as the server carries
// it out. The Damage extension cannot tell it apart: mapping a window that
// never draws damages it too.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/record.h>
#include <X11/extensions/shmproto.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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

bool Viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Whether a viewable window titled `title` is at or below `window`; sets
// `found` to it.
bool Find(Display* display, Window window, const std::string& title, Atom netWmName, Atom utf8, Window& found) {
    if (window != DefaultRootWindow(display) && !Viewable(display, window))
        return false;
    if (window != DefaultRootWindow(display) && Title(display, window, netWmName, utf8) == title) {
        found = window;
        return true;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool any = false;
    for (unsigned int i = 0; i < count && !any; ++i)
        any = Find(display, children[i], title, netWmName, utf8, found);
    if (children != nullptr)
        XFree(children);
    return any;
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

// Every drawing request any client sent since the program was started: when
// the server carried it out (its clock is CLOCK_MONOTONIC in milliseconds,
// as the probe's own), and its destination.
struct Drawing {
    double ms;
    Window drawable;
};
std::vector<Drawing> g_drawings;
bool g_recording = false;  // the server has begun to record

// Any core drawing request (CopyArea up to PutImage) or ShmPutImage.
void OnRecorded(XPointer, XRecordInterceptData* data) {
    if (data->category == XRecordStartOfData)
        g_recording = true;
    if (data->category == XRecordFromClient && data->data_len * 4 >= 12) {
        const unsigned char* request = data->data;
        // CopyArea and CopyPlane name their source first, then the destination.
        const std::size_t at = request[0] == X_CopyArea || request[0] == X_CopyPlane ? 8 : 4;
        std::uint32_t drawable = 0;
        std::memcpy(&drawable, request + at, sizeof drawable);
        if (data->client_swapped)
            drawable = __builtin_bswap32(drawable);
        g_drawings.push_back({static_cast<double>(data->server_time), drawable});
    }
    XRecordFreeData(data);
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

    // Every client's drawing is recorded from before the start: a bare window
    // can be drawn before the probe has found it.
    int shmOpcode = 0, shmEvent = 0, shmError = 0;
    XQueryExtension(display, "MIT-SHM", &shmOpcode, &shmEvent, &shmError);
    Display* recording = XOpenDisplay(nullptr);
    XRecordRange* range = XRecordAllocRange();
    if (recording == nullptr || range == nullptr) {
        std::fprintf(stderr, "cannot open the X display for recording\n");
        return 2;
    }
    range->core_requests.first = X_CopyArea;
    range->core_requests.last = X_PutImage;
    if (shmOpcode != 0) {
        range->ext_requests.ext_major.first = range->ext_requests.ext_major.last =
            static_cast<unsigned char>(shmOpcode);
        range->ext_requests.ext_minor.first = range->ext_requests.ext_minor.last = X_ShmPutImage;
    }
    XRecordClientSpec client = XRecordFutureClients;
    XRecordContext context = XRecordCreateContext(display, XRecordFromServerTime, &client, 1, &range, 1);
    XFree(range);
    XSync(display, False);
    if (context == 0 || !XRecordEnableContextAsync(recording, context, OnRecorded, nullptr)) {
        std::fprintf(stderr, "the X server's RECORD extension is not available\n");
        return 2;
    }
    // Only clients that connect once recording has begun are recorded.
    while (!g_recording) {
        XRecordProcessReplies(recording);
        usleep(200);
    }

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

    const auto stop = [&](const char* why) {
        std::fprintf(stderr, "%s\n", why);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 1;
    };
    const auto exited = [&] {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) == pid;
    };

    // The window is the viewable one with the title (a window of an earlier
    // run may still be on its way out); its first frame is the first drawing
    // recorded into it, which for a bare window can come before it is
    // viewable.
    Window window = None;
    double mapped = -1, frame = -1;
    while (mapped < 0 || frame < 0) {
        XRecordProcessReplies(recording);
        if (mapped < 0 && Find(display, DefaultRootWindow(display), title, netWmName, utf8, window)) {
            mapped = NowMs();
            XRecordProcessReplies(recording);
        }
        for (const Drawing& drawing : g_drawings) {
            if (drawing.drawable == window) {
                // The server's clock wraps at 2^32 ms; the probe's does not.
                const double wrap = 4294967296.0;
                frame = drawing.ms + wrap * std::floor((start - drawing.ms + wrap / 2) / wrap);
                break;
            }
        }
        if (mapped >= 0 && frame >= 0)
            break;
        if (exited()) {
            std::fprintf(stderr, "%s exited before its window was shown and drawn\n", argv[3]);
            return 1;
        }
        if (NowMs() - start > 30000)
            return stop(mapped < 0 ? "no window of that title was shown within 30 s"
                                   : "the window was not drawn within 30 s");
        usleep(200);
    }
    XRecordDisableContext(display, context);
    XRecordFreeContext(display, context);
    XSync(display, False);
    const long hwmMapped = StatusKib(pid, "VmHWM");
    usleep(static_cast<useconds_t>(settleMs) * 1000);
    const long hwm = StatusKib(pid, "VmHWM");
    const double cpu = CpuMs(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    XCloseDisplay(recording);
    std::printf("map_ms=%.2f frame_ms=%.2f hwm_mapped_kib=%ld hwm_kib=%ld cpu_ms=%.0f\n", mapped - start, frame - start,
                hwmMapped, hwm, cpu);
    return 0;
}
