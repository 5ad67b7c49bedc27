// Text put on the clipboard as a secret: plain text beside the formats that
// ask Windows to keep it out of the clipboard history, the cloud clipboard
// and the view of clipboard monitors.
#pragma once

#include <windows.h>

#include <string_view>

namespace kelvaro::win {

// Replaces what the clipboard holds with `text`; an empty text leaves it
// alone. Throws std::runtime_error when the clipboard cannot be had.
void CopySecret(HWND owner, std::wstring_view text);

}  // namespace kelvaro::win
