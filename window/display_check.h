// Whether the window can open: checked before the toolkit starts, which
// would otherwise abort with advice that does not fit (reinstalling).
#pragma once

#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

// The platforms Qt will try, in order, for a -platform value (empty when not
// given), QT_QPA_PLATFORM and XDG_SESSION_TYPE: a ';'-separated list, each
// with optional ':' arguments, then X11 (xcb), Qt's default here.
std::string PlatformsToTry(std::string_view platformOption, std::string_view qpaPlatform, std::string_view sessionType,
                           std::string_view currentDesktop);

// Seconds a display has for its first answer, in the check and then in
// Qt's own connection to the display the check found.
inline constexpr int kAnswerSeconds = 4;

// The Wayland interfaces a window cannot do without: surfaces, the shared
// memory its pixels go through, and a shell that makes a surface a window.
// Qt takes a compositor without them for one, and crashes on the first
// window.
inline constexpr const char* kWaylandGlobalsNeeded[] = {"wl_compositor", "wl_shm", "xdg_wm_base"};

// Which of kWaylandGlobalsNeeded a compositor has offered so far, whichever
// of the two checks asks it.
class WaylandGlobalsOffered {
public:
    // Notes `interface` if it is one of them (however often it is offered).
    void Note(std::string_view interface);
    // Those not offered, joined by ", " (empty when none is missing).
    std::string Missing() const;

private:
    std::array<bool, std::size(kWaylandGlobalsNeeded)> offered_{};
};

// What the check found.
struct DisplayFound {
    std::string platforms;  // for Qt to try: from the first one that can serve on
    bool skipped = false;   // whether platforms Qt would try first were left out
    std::string display;    // as messages name it: "the X display ':1'" (empty when not known)
};

// Nothing when one of the platforms Qt will try can show a window (or is one
// this check does not know, such as offscreen or vnc), with `found` filled
// in; otherwise why none can, in a few words for one line on standard
// error. `displayOption` is Qt's -display value (empty when not given).
// Each display tried (X, and Wayland when Qt would try it) has 4 seconds to
// answer, so the check ends within 8; an X server that refuses the client is
// named as failed authorisation, with what it said. A Wayland compositor
// must offer the globals a window needs (wl_compositor, wl_shm,
// xdg_wm_base), and a WAYLAND_SOCKET must be an open socket that answers a
// round trip. Names from outside are shown escaped.
std::optional<std::string> WhyNoDisplay(std::string_view platformOption, std::string_view displayOption,
                                        DisplayFound* found = nullptr);

}  // namespace kelvaro
