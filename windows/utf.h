// UTF-8 (the layout table's and the catalogue's texts, failure messages) to
// UTF-16 for the system, and back. Never for field texts: those pass through
// the code page 932 table.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kelvaro::win {

inline constexpr UINT WM_APP_REFUSAL_EXPIRED = WM_APP + 1;

inline std::wstring Widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

inline std::string Narrow(std::wstring_view units) {
    if (units.empty())
        return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace kelvaro::win
