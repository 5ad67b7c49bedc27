/*
 * Drives the Win32 tooltip control in two ways. Hover hints are split over two tooltip windows, so
 * the switch can silence one while the other keeps working. The refusal sign is a tracking tip: it
 * ignores the mouse, and code fills, places and activates it under a field. It stays until a hide
 * call, which the timer's posted message lets the window make.
 */
#include "hints.h"

#include <commctrl.h>

#include <string_view>
#include <vector>

#include "kelvaro/front_texts.h"
#include "refusal_texts.h"  // generated from the window's sources and the English catalogue
#include "utf.h"

namespace kelvaro::win {
namespace {

constexpr UINT_PTR kRefusalTimer = 0x5254;

// The tip is owned by `window` and is destroyed with it. Setting a maximum width also makes the
// control honour line breaks in the text.
HWND MakeTip(HWND window, HFONT font, DWORD style) {
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | style, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, nullptr, nullptr);
    SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 1000);
    return tip;
}

void SetTimings(HWND tip) {
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, kHintWakeUpMs);
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, kHintShowMs);
    // While a hint is up, the next control's comes almost at once.
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_RESHOW, kHintNextMs);
}

}  // namespace

Hints::Hints(HWND window, HFONT font) : switched_(MakeTip(window, font, 0)), always_(MakeTip(window, font, 0)) {
    SetTimings(switched_);
    SetTimings(always_);
    SendMessageW(switched_, TTM_ACTIVATE, FALSE, 0);  // off at start
}

// With TTF_SUBCLASS the tooltip watches the control's mouse messages itself, so the message loop
// need not relay them.
void Hints::Add(HWND control, const std::wstring& text, bool alwaysShown) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(alwaysShown ? always_ : switched_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Hints::SetOn(bool on) {
    on_ = on;
    SendMessageW(switched_, TTM_ACTIVATE, on ? TRUE : FALSE, 0);
}

void Hints::Hide() {
    SendMessageW(switched_, TTM_POP, 0, 0);
    SendMessageW(always_, TTM_POP, 0, 0);
}

RefusalTip::RefusalTip(HWND window, HFONT font, bool english)
    : window_(window), tip_(MakeTip(window, font, TTS_ALWAYSTIP)), english_(english) {
    // The pair `window` and id 1 names this tool; showing and hiding must pass the same pair.
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = window;
    tool.uId = 1;
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring RefusalTip::Text(const Kept& kept, std::size_t maxBytes, bool english) {
    std::vector<std::u16string_view> named;
    // Bounded by the array as well, in case the count exceeds the entries stored.
    for (std::size_t i = 0; i < kept.noCodeCount && i < kept.noCode.size(); ++i)
        named.push_back(kept.noCode[i].view());
    // More than one character came: a paste rather than one key.
    const bool some = kept.units > 0 || kept.leftOut > 1;
    // A single refused key gives units 0 and leftOut 1, so `some` is false; a paste keeping 2 and
    // losing 1 gives true.
    const std::u16string tip =
        front::RefusalTipText(kRefusalTexts[english ? 1 : 0], kept.reasons, named, some, maxBytes);
    return {tip.begin(), tip.end()};
}

void RefusalTip::Show(HWND field, const Kept& kept, std::size_t maxBytes) {
    text_ = Text(kept, maxBytes, english_);
    if (text_.empty() || !IsWindowVisible(field))
        return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_;
    tool.uId = 1;
    tool.lpszText = text_.data();
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    RECT r;
    GetWindowRect(field, &r);
    // Screen coordinates: a field whose bottom is at 300 gets the sign at 302.
    SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(r.left, r.bottom + 2));
    SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    shown_ = true;
    // Reusing the id restarts the wait for a newer refusal. The callback captures nothing and
    // cannot reach this object, so it posts a message; `shown_` stays true until Hide runs.
    SetTimer(window_, kRefusalTimer, kRefusalTipMs, [](HWND window, UINT, UINT_PTR id, DWORD) {
        KillTimer(window, id);
        PostMessageW(window, WM_APP_REFUSAL_EXPIRED, 0, 0);
    });
}

void RefusalTip::Hide() {
    if (!shown_)
        return;
    KillTimer(window_, kRefusalTimer);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_;
    tool.uId = 1;
    SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    shown_ = false;
}

}  // namespace kelvaro::win
