#include "error_box.h"

#include "kelvaro/front_texts.h"
#include "kelvaro/layout.h"
#include "utf.h"

namespace kelvaro::win {

void ShowErrorBox(HWND owner, std::string_view message) noexcept {
    static bool showing = false;
    if (showing)
        return;  // a failure while the box is up must not pile up boxes
    showing = true;
    try {
        const std::wstring text = Widen(front::ErrorBoxText(message));
        const std::wstring caption = Widen(layout::kTitle);
        // Owned by the window, which is disabled while the box is up.
        MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP | (owner ? 0 : MB_TASKMODAL));
    } catch (...) {
        // Not even the box could be made: nothing is left to show it with.
    }
    showing = false;
}

}  // namespace kelvaro::win
