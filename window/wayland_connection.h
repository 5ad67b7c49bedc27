// The Wayland globals of Qt's own connection, asked for before the first
// window. A connection handed over (WAYLAND_SOCKET) can be asked only once
// Qt holds it: a registry the display check made on it would stay there and
// clash with Qt's own numbering. And a compositor may offer less to Qt's
// connection than to the check's.
#pragma once

#include <string>

namespace kelvaro {

// Why the window cannot open on Qt's Wayland connection, in a few words after
// the display's name ("does not offer wl_shm, which a window needs"); empty
// when it can, or when Qt is not on Wayland.
std::string WhyNotOnQtsWayland();

}  // namespace kelvaro
