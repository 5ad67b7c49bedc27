// The error box: a failure's message with the full-stop rule
// (front::ErrorBoxText), caption "Kelvaro", the stop icon and one OK button;
// the window stays disabled while it is shown, and goes on working after.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kelvaro::win {

void ShowErrorBox(HWND owner, std::string_view message) noexcept;

}  // namespace kelvaro::win
