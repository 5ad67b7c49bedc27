#include "display_check.h"

#include <QDir>
#include <QLibraryInfo>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "environment.h"
#include "kelvaro/wipe.h"
#include "shown_text.h"

namespace kelvaro {
namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const std::size_t at = text.find(separator);
        if (at != 0)
            parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            break;
        text.remove_prefix(at + 1);
    }
    return parts;
}

// kAnswerSeconds: how long one display may take to answer, the X connection
// setup or the Wayland compositor's first round trip. A display that takes
// longer is reported as silent rather than waited on for ever.

// A largest X authority file: a few hundred bytes per display.
constexpr off_t kMaxXauthorityBytes = 1 << 20;

struct Attempt {
    enum Kind { kReached, kUnreachable, kRefused, kSilent, kLacking, kNotASocket } kind;
    std::string said;  // what the other side said, when it refused; what it lacks
};

// Runs `check` in a child process with its standard error captured, so that
// neither a library's messages nor a wait without end reach the user. The
// child's status is the result; a child still running after the limit is
// killed and nullopt returned.
struct ChildDone {
    int status;  // exit status, or -1 when killed by a signal
    std::string output;
};
std::optional<ChildDone> RunBounded(const std::function<int()>& check) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return ChildDone{check(), {}};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return ChildDone{check(), {}};
    }
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (devNull >= 0)
            dup2(devNull, STDOUT_FILENO);
        _exit(check());
    }
    close(pipeFds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerSeconds);
    std::string output;
    bool ended = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready{pipeFds[0], POLLIN, 0};
        const int n = poll(&ready, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        char chunk[512];
        const ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ended = true;
            break;
        }
        if (output.size() < 4096)
            output.append(chunk, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    int status = 0;
    if (!ended) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return std::nullopt;
    }
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return ChildDone{WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::move(output)};
}

// The file libXau reads the X cookies from.
std::string XauthorityPath() {
    if (!Env("XAUTHORITY").empty())
        return std::string(Env("XAUTHORITY"));
    if (!Env("HOME").empty())
        return std::string(Env("HOME")) + "/.Xauthority";
    return {};
}

// Why the X authority file cannot serve, when it cannot: "" when it looks
// fit. A device or a pipe would be read for ever, so the check stops there.
struct XauthorityFault {
    bool fatal;
    std::string why;
};
XauthorityFault CheckXauthority(const std::string& path) {
    if (path.empty())
        return {false, ""};
    const std::string shown = "XAUTHORITY '" + ShownText(path, true) + "'";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return {false, shown + ": " + std::strerror(errno)};
    if (S_ISDIR(info.st_mode))
        return {true, shown + " is a directory"};
    if (!S_ISREG(info.st_mode))
        return {true, shown + " is not a regular file"};
    if (info.st_size > kMaxXauthorityBytes)
        return {true, shown + " is larger than 1 MiB"};
    // Entries: a 16-bit family, then address, display number, name and data,
    // each a 16-bit big-endian length and that many bytes. Read up to the
    // limit and one byte more, whatever its size says: a file of /proc says
    // 0 and may hold far more (the X library would read /proc/self/pagemap
    // for ever).
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {false, shown + ": " + std::strerror(errno)};
    // In pieces of 64 KiB (some files of /proc take reads of whole entries
    // only), until the end or past the limit.
    constexpr std::size_t kPiece = 1 << 16;
    std::string bytes(static_cast<std::size_t>(kMaxXauthorityBytes) + kPiece, '\0');
    std::size_t got = 0;
    while (got <= static_cast<std::size_t>(kMaxXauthorityBytes)) {
        const ssize_t n = read(fd, bytes.data() + got, kPiece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            close(fd);
            WipeBytes(bytes.data(), got);
            return {true, shown + " cannot be read: " + std::strerror(error)};
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    if (got > static_cast<std::size_t>(kMaxXauthorityBytes)) {
        WipeBytes(bytes.data(), bytes.size());
        return {true, shown + " is larger than 1 MiB"};
    }
    bytes.resize(got);
    std::size_t at = 0;
    while (at < bytes.size()) {
        at += 2;
        for (int field = 0; field < 4; ++field) {
            if (at + 2 > bytes.size())
                return {false, shown + " is not an X authority file"};
            const auto length = static_cast<std::size_t>((static_cast<unsigned char>(bytes[at]) << 8) |
                                                         static_cast<unsigned char>(bytes[at + 1]));
            at += 2 + length;
        }
        if (at > bytes.size())
            return {false, shown + " is not an X authority file"};
    }
    WipeBytes(bytes.data(), bytes.size());  // the cookies
    return {false, ""};
}

Attempt TryX(const std::string& display) {
    enum : int { kNoScreen = 100 };
    const auto done = RunBounded([&display] {
        int screen = 0;
        xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
        int error = connection ? xcb_connection_has_error(connection) : 1;
        // The server has the screens it has: ':0.9' names one it may lack
        // (which the client library reports itself since version 1.11).
        if (error == XCB_CONN_CLOSED_INVALID_SCREEN ||
            (error == 0 && screen >= xcb_setup_roots_length(xcb_get_setup(connection))))
            error = kNoScreen;
        if (connection)
            xcb_disconnect(connection);
        return error;
    });
    if (!done)
        return {Attempt::kSilent, {}};
    if (done->status == 0)
        return {Attempt::kReached, {}};
    if (done->status == kNoScreen)
        return {Attempt::kLacking, {}};
    // The client library writes a server's refusal, its reason, to standard
    // error; it writes nothing when no connection was made.
    std::string said = done->output;
    while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
        said.pop_back();
    if (!said.empty())
        return {Attempt::kRefused, said};
    return {Attempt::kUnreachable, {}};
}

// Reads exactly `size` bytes, past signals; false at the end or an error.
bool ReadAll(int fd, void* into, std::size_t size) {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

enum : int { kAnswered = 0, kNoConnection = 10, kBadAnswer = 11, kLacks = 12 };

// The protocol's round trip on a connection of our own: the globals asked
// for (wl_display.get_registry, registry 2) and then wl_display.sync
// (callback 3), whose done comes after every global. kLacks, with the
// missing interfaces written to standard error, when one the window needs
// is not offered.
int RoundTripWithGlobals(int fd) {
    const std::uint32_t requests[6] = {1, (12u << 16) | 1u, 2, 1, (12u << 16) | 0u, 3};
    if (send(fd, requests, sizeof requests, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof requests))
        return kBadAnswer;
    WaylandGlobalsOffered offered;
    for (;;) {
        std::uint32_t header[2];
        if (!ReadAll(fd, header, sizeof header))
            return kBadAnswer;
        const std::uint32_t size = header[1] >> 16;
        const std::uint32_t opcode = header[1] & 0xFFFF;
        if (size < 8 || size % 4 != 0)
            return kBadAnswer;
        std::uint32_t body[1024];
        if (size - 8 > sizeof body || !ReadAll(fd, body, size - 8))
            return kBadAnswer;
        const std::size_t words = (size - 8) / 4;
        if (header[0] == 2 && opcode == 0 && words >= 2) {
            // global: name, interface (a length with its NUL, then the text), version
            const std::uint32_t length = body[1];
            if (length == 0 || length > (words - 2) * 4)
                return kBadAnswer;
            const std::string_view interface(reinterpret_cast<const char*>(&body[2]), length - 1);
            offered.Note(interface);
        } else if (header[0] == 3 && opcode == 0) {
            const std::string missing = offered.Missing();
            if (missing.empty())
                return kAnswered;
            std::fputs(missing.c_str(), stderr);
            return kLacks;
        } else if (header[0] == 1 && opcode == 0) {
            return kBadAnswer;  // display error
        }
    }
}

// The round trip on a connection handed over (WAYLAND_SOCKET), which Qt
// goes on with: wl_display.sync alone (callback 2), read up to the
// compositor's delete_id of the callback, so that Qt's first object can take
// its number again and nothing of the answer is left for Qt. Asking for the
// globals here would leave a registry Qt's own numbering runs into.
int SyncOnly(int fd) {
    const std::uint32_t sync[3] = {1, (12u << 16) | 0u, 2};
    if (send(fd, sync, sizeof sync, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof sync))
        return kBadAnswer;
    bool done = false;
    for (;;) {
        std::uint32_t message[3];
        if (!ReadAll(fd, message, 8) || (message[1] >> 16) != 12 || !ReadAll(fd, &message[2], 4))
            return kBadAnswer;
        const std::uint32_t opcode = message[1] & 0xFFFF;
        if (message[0] == 2 && opcode == 0)
            done = true;
        else if (message[0] == 1 && opcode == 1 && message[2] == 2)
            return done ? kAnswered : kBadAnswer;
        else
            return kBadAnswer;
    }
}

Attempt FromStatus(const std::optional<ChildDone>& done) {
    if (!done)
        return {Attempt::kSilent, {}};
    if (done->status == kAnswered)
        return {Attempt::kReached, {}};
    if (done->status == kNoConnection)
        return {Attempt::kUnreachable, {}};
    if (done->status == kLacks)
        return {Attempt::kLacking, done->output};
    return {Attempt::kRefused, {}};
}

// The connection a launcher hands over: WAYLAND_SOCKET, the number of an
// open Unix socket, as the Wayland client library takes it.
Attempt TryWaylandSocket(std::string_view number) {
    int fd = -1;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), fd);
    struct stat info {};
    int domain = 0;
    socklen_t size = sizeof domain;
    if (error != std::errc() || end != number.data() + number.size() || fd < 0 || fstat(fd, &info) != 0 ||
        !S_ISSOCK(info.st_mode) || getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || domain != AF_UNIX)
        return {Attempt::kNotASocket, {}};
    return FromStatus(RunBounded([fd] { return SyncOnly(fd); }));
}

// The compositor's socket: WAYLAND_DISPLAY, an absolute path or a name in
// XDG_RUNTIME_DIR, as the Wayland client library finds it. Reached when the
// compositor answers the round trip and offers the globals the window needs.
Attempt TryWayland(std::string_view name) {
    std::string path(name);
    if (!path.starts_with('/')) {
        const std::string_view runtime = Env("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return {Attempt::kUnreachable, {}};
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path))
        return {Attempt::kUnreachable, {}};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return FromStatus(RunBounded([&address] {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            return int(kNoConnection);
        return RoundTripWithGlobals(fd);
    }));
}

bool HasWaylandPlugin() {
    if (!Env("QT_QPA_PLATFORM_PLUGIN_PATH").empty())
        return true;  // not known here: let Qt look
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}

}  // namespace

std::string PlatformsToTry(std::string_view platformOption, std::string_view qpaPlatform, std::string_view sessionType,
                           std::string_view currentDesktop) {
    std::string platforms = "xcb";
    if (sessionType == "wayland" && currentDesktop.find("GNOME") == std::string_view::npos &&
        currentDesktop.find("gnome") == std::string_view::npos)
        platforms = "wayland";
    if (!qpaPlatform.empty())
        platforms = qpaPlatform;
    if (!platformOption.empty())
        platforms = platformOption;
    return platforms + ";xcb";
}

void WaylandGlobalsOffered::Note(std::string_view interface) {
    for (std::size_t i = 0; i < offered_.size(); ++i)
        offered_[i] = offered_[i] || interface == kWaylandGlobalsNeeded[i];
}

std::string WaylandGlobalsOffered::Missing() const {
    std::string missing;
    for (std::size_t i = 0; i < offered_.size(); ++i)
        if (!offered_[i])
            missing += (missing.empty() ? "" : ", ") + std::string(kWaylandGlobalsNeeded[i]);
    return missing;
}

std::optional<std::string> WhyNoDisplay(std::string_view platformOption, std::string_view displayOption,
                                        DisplayFound* found) {
    const std::string platforms =
        PlatformsToTry(platformOption, Env("QT_QPA_PLATFORM"), Env("XDG_SESSION_TYPE"), Env("XDG_CURRENT_DESKTOP"));
    const std::vector<std::string_view> entries = Split(platforms, ';');
    // The entries from the one that can serve on: those before it would fail
    // in Qt, or crash it (a compositor that lacks what a window needs).
    const auto reached = [&](std::size_t at, std::string display) -> std::optional<std::string> {
        if (found) {
            found->platforms.clear();
            for (std::size_t i = at; i < entries.size(); ++i) {
                if (i > at)
                    found->platforms += ';';
                found->platforms += entries[i];
            }
            found->skipped = at > 0;
            found->display = std::move(display);
        }
        return std::nullopt;
    };
    const std::string seconds = std::to_string(kAnswerSeconds) + " seconds";
    std::vector<std::string> reasons;
    bool triedX = false;
    bool triedWayland = false;
    for (std::size_t at = 0; at < entries.size(); ++at) {
        const std::string_view entry = entries[at];
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            if (triedX)
                continue;
            triedX = true;
            const std::string display(!displayOption.empty() ? displayOption : Env("DISPLAY"));
            const std::string shown = "the X display '" + ShownText(display, true) + "'";
            if (display.empty()) {
                reasons.push_back("no X display is set (DISPLAY)");
                continue;
            }
            const XauthorityFault cookies = CheckXauthority(XauthorityPath());
            if (cookies.fatal) {
                reasons.push_back("authorisation with " + shown + " failed: " + cookies.why);
                continue;
            }
            const Attempt attempt = TryX(display);
            switch (attempt.kind) {
                case Attempt::kReached:
                    return reached(at, shown);
                case Attempt::kUnreachable:
                case Attempt::kNotASocket:
                    reasons.push_back(shown + " cannot be reached");
                    break;
                case Attempt::kSilent:
                    reasons.push_back(shown + " did not answer within " + seconds);
                    break;
                case Attempt::kLacking: {
                    char* host = nullptr;
                    int number = 0;
                    int screen = 0;
                    if (xcb_parse_display(display.c_str(), &host, &number, &screen) != 0)
                        std::free(host);
                    reasons.push_back(shown + " has no screen " + std::to_string(screen));
                    break;
                }
                case Attempt::kRefused:
                    reasons.push_back("authorisation with " + shown + " failed (the server said \"" +
                                      ShownText(attempt.said, true) + "\"" +
                                      (cookies.why.empty() ? std::string() : "; " + cookies.why) + ")");
                    break;
            }
        } else if (name.starts_with("wayland")) {
            if (triedWayland)
                continue;
            triedWayland = true;
            // The client library takes a connection handed over before any socket by name.
            const bool handed = !Env("WAYLAND_SOCKET").empty();
            const std::string display(Env("WAYLAND_DISPLAY").empty() ? "wayland-0" : Env("WAYLAND_DISPLAY"));
            const std::string shown =
                handed ? "the Wayland connection WAYLAND_SOCKET='" + ShownText(Env("WAYLAND_SOCKET"), true) + "'"
                       : "the Wayland display '" + ShownText(display, true) + "'";
            const Attempt attempt = handed ? TryWaylandSocket(Env("WAYLAND_SOCKET")) : TryWayland(display);
            if (attempt.kind == Attempt::kNotASocket)
                reasons.push_back(shown + " is not the number of an open socket");
            else if (attempt.kind == Attempt::kUnreachable)
                reasons.push_back(shown + " cannot be reached");
            else if (attempt.kind == Attempt::kSilent)
                reasons.push_back(shown + " did not answer within " + seconds);
            else if (attempt.kind == Attempt::kRefused)
                reasons.push_back(shown + " did not answer as a Wayland compositor");
            else if (attempt.kind == Attempt::kLacking)
                reasons.push_back(shown + " does not offer " + ShownText(attempt.said, true) +
                                  ", which a window needs");
            else if (!HasWaylandPlugin())
                reasons.push_back("Qt's Wayland support (Debian package qt6-wayland) is not installed");
            else
                return reached(at, shown);
        } else {
            return reached(at, {});  // offscreen, vnc, eglfs and the like: Qt knows best
        }
    }
    if (displayOption.empty() && Env("DISPLAY").empty() && Env("WAYLAND_DISPLAY").empty() &&
        Env("WAYLAND_SOCKET").empty())
        return "no display is set (neither DISPLAY nor WAYLAND_DISPLAY)";
    if (!triedWayland && (!Env("WAYLAND_DISPLAY").empty() || !Env("WAYLAND_SOCKET").empty()))
        reasons.push_back("for Wayland, set QT_QPA_PLATFORM=wayland");
    std::string why;
    for (const std::string& reason : reasons)
        why += (why.empty() ? "" : "; ") + reason;
    return why;
}

}  // namespace kelvaro
