// Whether the window can open: checked before the toolkit starts, which
// would otherwise abort with advice that does not fit (reinstalling).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

// The platforms Qt will try, in order, for a -platform value (empty when not
// given), QT_QPA_PLATFORM and XDG_SESSION_TYPE: a ';'-separated list, each
// with optional ':' arguments, then X11 (xcb), Qt's default here.
std::string PlatformsToTry(std::string_view platformOption, std::string_view qpaPlatform, std::string_view sessionType,
                           std::string_view currentDesktop);

// Nothing when one of the platforms Qt will try can show a window (or is one
// this check does not know, such as offscreen or vnc); otherwise why none
// can, in a few words for one line on standard error. `displayOption` is
// Qt's -display value (empty when not given). Each display tried (X, and
// Wayland when Qt would try it) has 4 seconds to answer, so the check ends
// within 8; an X server that refuses the client is named as failed
// authorisation, with what it said. Names from outside are shown escaped.
std::optional<std::string> WhyNoDisplay(std::string_view platformOption, std::string_view displayOption);

}  // namespace kelvaro
