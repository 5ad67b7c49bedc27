// Hints (tool tips) with the window's timing and its switch, and the sign
// under a field that refused what was typed or pasted.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "kelvaro/field_rules.h"
#include "kelvaro/sign_timings.h"

namespace kelvaro::win {

// How long hints and the sign wait and stay: every front's, in one place.
using kelvaro::kHintNextMs;
using kelvaro::kHintShowMs;
using kelvaro::kHintWakeUpMs;
using kelvaro::kRefusalTipMs;

class Hints {
public:
    Hints(HWND window, HFONT font);
    // `alwaysShown`: the one control whose hint shows whatever the switch says.
    void Add(HWND control, const std::wstring& text, bool alwaysShown);
    void SetOn(bool on);
    bool on() const { return on_; }
    // Any key, mouse button or wheel turn removes the hint.
    void Hide();

private:
    HWND switched_;  // the hints that follow the switch
    HWND always_;    // the hint that always shows
    bool on_ = false;
};

class RefusalTip {
public:
    RefusalTip(HWND window, HFONT font, bool english);
    // Shows what an insertion left out, a line for each reason.
    void Show(HWND field, const Kept& kept, std::size_t maxBytes);
    void Hide();
    bool shown() const { return shown_; }
    // What the sign says: the lines every front builds (front::RefusalTipText).
    static std::wstring Text(const Kept& kept, std::size_t maxBytes, bool english);

private:
    HWND window_;
    HWND tip_;
    bool english_;
    bool shown_ = false;
    std::wstring text_;
};

}  // namespace kelvaro::win
