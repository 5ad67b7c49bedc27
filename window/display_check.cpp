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
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// How long one display may take to answer: the X connection setup, or the
// Wayland compositor's first round trip. A display that takes longer is
// reported as silent rather than waited on for ever.
constexpr int kAnswerSeconds = 4;

// A largest X authority file: a few hundred bytes per display.
constexpr off_t kMaxXauthorityBytes = 1 << 20;

struct Attempt {
    enum Kind { kReached, kUnreachable, kRefused, kSilent } kind;
    std::string said;  // what the other side said, when it refused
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
    // each a 16-bit big-endian length and that many bytes.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {false, shown + ": " + std::strerror(errno)};
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    const ssize_t got = read(fd, bytes.data(), bytes.size());
    close(fd);
    if (got < 0)
        return {false, shown + ": " + std::strerror(errno)};
    bytes.resize(static_cast<std::size_t>(got));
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
    const auto done = RunBounded([&display] {
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        const int error = connection ? xcb_connection_has_error(connection) : 1;
        if (connection)
            xcb_disconnect(connection);
        return error;
    });
    if (!done)
        return {Attempt::kSilent, {}};
    if (done->status == 0)
        return {Attempt::kReached, {}};
    // The client library writes a server's refusal, its reason, to standard
    // error; it writes nothing when no connection was made.
    std::string said = done->output;
    while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
        said.pop_back();
    if (!said.empty())
        return {Attempt::kRefused, said};
    return {Attempt::kUnreachable, {}};
}

// The compositor's socket: WAYLAND_DISPLAY, an absolute path or a name in
// XDG_RUNTIME_DIR, as the Wayland client library finds it. Reached when the
// compositor answers the protocol's first round trip (wl_display.sync, whose
// callback it must call back with done).
Attempt TryWayland(std::string_view name) {
    if (!Env("WAYLAND_SOCKET").empty())
        return {Attempt::kReached, {}};  // a connection handed over by the launcher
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
    enum : int { kAnswered = 0, kNoConnection = 10, kBadAnswer = 11 };
    const auto done = RunBounded([&address] {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            return int(kNoConnection);
        // Object 1 is the display; sync is its request 0, with the new callback's id.
        const std::uint32_t sync[3] = {1, (12u << 16) | 0u, 2};
        if (send(fd, sync, sizeof sync, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof sync))
            return int(kBadAnswer);
        const auto readAll = [fd](void* into, std::size_t size) {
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
        };
        for (;;) {
            std::uint32_t header[2];
            if (!readAll(header, sizeof header))
                return int(kBadAnswer);
            const std::uint32_t size = header[1] >> 16;
            const std::uint32_t opcode = header[1] & 0xFFFF;
            if (size < 8 || size % 4 != 0)
                return int(kBadAnswer);
            char body[4096];
            if (size - 8 > sizeof body || !readAll(body, size - 8))
                return int(kBadAnswer);
            if (header[0] == 2 && opcode == 0)
                return int(kAnswered);  // callback done
            if (header[0] == 1 && opcode == 0)
                return int(kBadAnswer);  // display error
        }
    });
    if (!done)
        return {Attempt::kSilent, {}};
    if (done->status == kAnswered)
        return {Attempt::kReached, {}};
    if (done->status == kNoConnection)
        return {Attempt::kUnreachable, {}};
    return {Attempt::kRefused, {}};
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

std::optional<std::string> WhyNoDisplay(std::string_view platformOption, std::string_view displayOption) {
    const std::string platforms =
        PlatformsToTry(platformOption, Env("QT_QPA_PLATFORM"), Env("XDG_SESSION_TYPE"), Env("XDG_CURRENT_DESKTOP"));
    std::vector<std::string> reasons;
    bool triedX = false;
    bool triedWayland = false;
    for (const std::string_view entry : Split(platforms, ';')) {
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            if (triedX)
                continue;
            triedX = true;
            const std::string display(!displayOption.empty() ? displayOption : Env("DISPLAY"));
            const std::string shown = "'" + ShownText(display, true) + "'";
            if (display.empty()) {
                reasons.push_back("no X display is set (DISPLAY)");
                continue;
            }
            const XauthorityFault cookies = CheckXauthority(XauthorityPath());
            if (cookies.fatal) {
                reasons.push_back("authorisation with the X display " + shown + " failed: " + cookies.why);
                continue;
            }
            const Attempt attempt = TryX(display);
            switch (attempt.kind) {
                case Attempt::kReached:
                    return std::nullopt;
                case Attempt::kUnreachable:
                    reasons.push_back("the X display " + shown + " cannot be reached");
                    break;
                case Attempt::kSilent:
                    reasons.push_back("the X display " + shown + " did not answer within " +
                                      std::to_string(kAnswerSeconds) + " seconds");
                    break;
                case Attempt::kRefused:
                    reasons.push_back("authorisation with the X display " + shown + " failed (the server said \"" +
                                      ShownText(attempt.said, true) + "\"" +
                                      (cookies.why.empty() ? std::string() : "; " + cookies.why) + ")");
                    break;
            }
        } else if (name.starts_with("wayland")) {
            if (triedWayland)
                continue;
            triedWayland = true;
            const std::string display(Env("WAYLAND_DISPLAY").empty() ? "wayland-0" : Env("WAYLAND_DISPLAY"));
            const std::string shown = "'" + ShownText(display, true) + "'";
            const Attempt attempt = TryWayland(display);
            if (attempt.kind == Attempt::kUnreachable)
                reasons.push_back("the Wayland display " + shown + " cannot be reached");
            else if (attempt.kind == Attempt::kSilent)
                reasons.push_back("the Wayland display " + shown + " did not answer within " +
                                  std::to_string(kAnswerSeconds) + " seconds");
            else if (attempt.kind == Attempt::kRefused)
                reasons.push_back("the Wayland display " + shown + " did not answer as a Wayland compositor");
            else if (!HasWaylandPlugin())
                reasons.push_back("Qt's Wayland support (Debian package qt6-wayland) is not installed");
            else
                return std::nullopt;
        } else {
            return std::nullopt;  // offscreen, vnc, eglfs and the like: Qt knows best
        }
    }
    if (displayOption.empty() && Env("DISPLAY").empty() && Env("WAYLAND_DISPLAY").empty())
        return "no display is set (neither DISPLAY nor WAYLAND_DISPLAY)";
    if (!triedWayland && !Env("WAYLAND_DISPLAY").empty())
        reasons.push_back("for Wayland, set QT_QPA_PLATFORM=wayland");
    std::string why;
    for (const std::string& reason : reasons)
        why += (why.empty() ? "" : "; ") + reason;
    return why;
}

}  // namespace kelvaro
