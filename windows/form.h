// The main window as a Win32 dialog-class window: every control of the
// layout table, the handlers that ask the engine, and the keyboard rules.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <iterator>
#include <string>

#include "kelvaro/field_rules.h"
#include "kelvaro/layout.h"
#include "kelvaro/pwd_random.h"
#include "kelvaro/settings.h"

namespace kelvaro::win {

inline constexpr int kControlCount = static_cast<int>(std::size(layout::kControls));
// A control's window id: its place in the layout table after this.
inline constexpr int kFirstControlId = 1000;

class Hints;
class RefusalTip;

class Form {
public:
    explicit Form(PwdEngine& engine);
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Creates the window and its controls and shows it as the launcher asks.
    void Create(HINSTANCE instance, int show);
    HWND hwnd() const { return hwnd_; }

    // The window's own handling of a message before the dialog manager's:
    // true when it took it.
    bool PreTranslate(MSG& msg);

    // A field refused (part of) what was typed or pasted.
    void Refused(HWND field, const Kept& kept, std::size_t maxBytes);

    void btnImagePwdClick();
    void btnRandomPwdClick();
    void btnCopyImgPwdClick();
    void btnCopyRandomPwdClick();
    void chkToolTipClick();
    void btnEndClick();

    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND Control(int index) const { return controls_[static_cast<std::size_t>(index)]; }
    HWND Named(const char* name) const;
    int IndexOfWindow(HWND window) const;
    bool PageShown(int page) const;
    void ShowPage(int pageControl, int tab);
    void Focus(int index);
    void Activate(int index);
    void Click(int index);
    bool HandleKeyDown(const MSG& msg);
    bool HandleChar(const MSG& msg, bool alt);
    void Command(int index, int code);
    void Notify(const NMHDR& header);
    void CreateControls(HINSTANCE instance);
    void AddHints();
    void CreateFonts();
    PwdSettings readSettings(const std::string& lengthText) const;
    void writeDigitsSwitch(bool digits);
    void copyResult(const char* field);
    int Scale(int designPixels) const;

    PwdEngine& engine_;
    HWND hwnd_ = nullptr;
    std::array<HWND, kControlCount> controls_{};
    std::array<int, kControlCount> tabIndex_{};  // a page's tab in its tabbed control
    HFONT font_ = nullptr;
    HFONT serif21_ = nullptr;
    HFONT serif12_ = nullptr;
    HICON icon32_ = nullptr;
    HICON iconSmall_ = nullptr;
    HICON iconBig_ = nullptr;
    HBRUSH face_ = nullptr;
    HWND lastFocus_ = nullptr;
    int dpi_ = 96;
    int charHeight_ = 12;  // the window font's measured character height
    bool english_ = false;
    Hints* hints_ = nullptr;
    RefusalTip* refusal_ = nullptr;
};

}  // namespace kelvaro::win
