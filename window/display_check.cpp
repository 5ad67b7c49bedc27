#include "display_check.h"

#include <QDir>
#include <QLibraryInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kelvaro {
namespace {

std::string_view Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const std::size_t at = text.find(separator);
        if (at != 0) parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return parts;
}

bool ReachesX(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    const bool reached = connection && xcb_connection_has_error(connection) == 0;
    if (connection) xcb_disconnect(connection);
    return reached;
}

// The compositor's socket: WAYLAND_DISPLAY, an absolute path or a name in
// XDG_RUNTIME_DIR, as the Wayland client library finds it.
bool ReachesWayland(std::string_view name) {
    if (!Env("WAYLAND_SOCKET").empty()) return true;  // a connection handed over by the launcher
    std::string path(name);
    if (!path.starts_with('/')) {
        const std::string_view runtime = Env("XDG_RUNTIME_DIR");
        if (runtime.empty()) return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool reached = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return reached;
}

bool HasWaylandPlugin() {
    if (!Env("QT_QPA_PLATFORM_PLUGIN_PATH").empty()) return true;  // not known here: let Qt look
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}

}  // namespace

std::string PlatformsToTry(std::string_view platformOption, std::string_view qpaPlatform,
                           std::string_view sessionType, std::string_view currentDesktop) {
    std::string platforms = "xcb";
    if (sessionType == "wayland" && currentDesktop.find("GNOME") == std::string_view::npos &&
        currentDesktop.find("gnome") == std::string_view::npos)
        platforms = "wayland";
    if (!qpaPlatform.empty()) platforms = qpaPlatform;
    if (!platformOption.empty()) platforms = platformOption;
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
            if (triedX) continue;
            triedX = true;
            const std::string display(!displayOption.empty() ? displayOption : Env("DISPLAY"));
            if (display.empty())
                reasons.push_back("no X display is set (DISPLAY)");
            else if (ReachesX(display))
                return std::nullopt;
            else
                reasons.push_back("the X display '" + display + "' cannot be reached");
        } else if (name.starts_with("wayland")) {
            if (triedWayland) continue;
            triedWayland = true;
            const std::string display(Env("WAYLAND_DISPLAY").empty() ? "wayland-0" : Env("WAYLAND_DISPLAY"));
            if (!ReachesWayland(display))
                reasons.push_back("the Wayland display '" + display + "' cannot be reached");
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
    for (const std::string& reason : reasons) why += (why.empty() ? "" : "; ") + reason;
    return why;
}

}  // namespace kelvaro
