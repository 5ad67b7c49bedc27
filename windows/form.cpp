#include "form.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string_view>

#include "error_box.h"
#include "field.h"
#include "hints.h"
#include "kelvaro/composer.h"
#include "kelvaro/front_rules.h"
#include "kelvaro/image_pwd.h"
#include "kelvaro/wipe.h"
#include "resource.h"
#include "secret_clipboard.h"
#include "utf.h"

namespace kelvaro::win {
namespace {

using layout::Kind;

const layout::Control& At(int index) { return layout::kControls[static_cast<std::size_t>(index)]; }

constexpr wchar_t kFormClass[] = L"TForm1";
constexpr wchar_t kPageClass[] = L"KelvaroPage";
constexpr UINT_PTR kForwardId = 0x4657;  // "FW"

// The busy cursor for as long as an action runs, on every path out.
class BusyCursor {
public:
    BusyCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~BusyCursor() { SetCursor(previous_ ? previous_ : LoadCursorW(nullptr, IDC_ARROW)); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    HCURSOR previous_;
};

// Wipes the texts of a result when the action ends, on every path out.
class WipeOnExit {
public:
    WipeOnExit(std::string* a, std::string* b, std::string* c = nullptr) : texts_{a, b, c} {}
    ~WipeOnExit() {
        for (std::string* text : texts_) {
            if (text)
                Wipe(*text);
        }
    }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::string* texts_[3];
};

bool IsForwarded(UINT message) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            return true;
        default:
            return false;
    }
}

// Pages and group frames hold controls; what those tell their parent goes on to the window.
LRESULT CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsForwarded(message))
        return SendMessageW(GetAncestor(page, GA_ROOT), message, wParam, lParam);
    return DefWindowProcW(page, message, wParam, lParam);
}

LRESULT CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (IsForwarded(message))
        return SendMessageW(GetAncestor(frame, GA_ROOT), message, wParam, lParam);
    if (message == WM_NCHITTEST)
        return HTCLIENT;  // the pointer on the frame shows the frame's hint
    if (message == WM_ERASEBKGND) {
        // A frame that holds controls paints its own inside, on the button face.
        RECT inside;
        GetClientRect(frame, &inside);
        FillRect(reinterpret_cast<HDC>(wParam), &inside, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(frame, FrameProc, kForwardId);
    return DefSubclassProc(frame, message, wParam, lParam);
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, DWLP_USER)); form && form->hwnd())
        return form->Proc(message, wParam, lParam);
    return DefDlgProcW(hwnd, message, wParam, lParam);
}

// Whether a face with Japanese is on the system.
bool HasFace(HDC dc, const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = SHIFTJIS_CHARSET;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(
        dc, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM flag) -> int {
            *reinterpret_cast<bool*>(flag) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

HFONT MakeFont(int height, BYTE charset, const wchar_t* face) {
    return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool IsAsciiLetterOrDigit(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

}  // namespace

Form::Form(PwdEngine& engine) : engine_(engine) {}

Form::~Form() {
    delete hints_;
    delete refusal_;
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(serif21_), static_cast<HGDIOBJ>(serif12_)}) {
        if (object)
            DeleteObject(object);
    }
}

int Form::Scale(int designPixels) const { return MulDiv(designPixels, charHeight_, 12); }

void Form::CreateFonts() {
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    // The design's face where Windows has it, else another Japanese Gothic.
    const wchar_t* face = L"MS PGothic";
    for (const wchar_t* candidate : {L"ＭＳ Ｐゴシック", L"MS PGothic", L"IPAPGothic", L"IPA Pゴシック",
                                     L"MS UI Gothic", L"Yu Gothic UI", L"Meiryo UI"}) {
        if (HasFace(screen, candidate)) {
            face = candidate;
            break;
        }
    }
    font_ = MakeFont(MulDiv(12, dpi_, 96), SHIFTJIS_CHARSET, face);
    serif21_ = MakeFont(MulDiv(21, dpi_, 96), ANSI_CHARSET, L"Times New Roman");
    serif12_ = MakeFont(MulDiv(12, dpi_, 96), ANSI_CHARSET, L"Times New Roman");
    // Every place and size follows the font's measured character height.
    HGDIOBJ old = SelectObject(screen, font_);
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(screen, &metrics) && metrics.tmHeight - metrics.tmInternalLeading > 0)
        charHeight_ = metrics.tmHeight - metrics.tmInternalLeading;
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
}

void Form::Create(HINSTANCE instance, int show) {
    english_ = PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_JAPANESE;
    CreateFonts();
    icon32_ = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(IDI_MAINICON), IMAGE_ICON, Scale(32), Scale(32), LR_DEFAULTCOLOR));
    iconBig_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_MAINICON), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    iconSmall_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_MAINICON), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));

    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = FormProc;
    form.cbWndExtra = DLGWINDOWEXTRA;  // a dialog-class window: DefDlgProc keeps its state there
    form.hInstance = instance;
    form.hIcon = iconBig_;
    form.hIconSm = iconSmall_;
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    if (!RegisterClassExW(&form))
        throw std::runtime_error("The window class cannot be registered");
    WNDCLASSEXW page = form;
    page.lpfnWndProc = PageProc;
    page.cbWndExtra = 0;
    page.hIcon = page.hIconSm = nullptr;
    page.lpszClassName = kPageClass;
    RegisterClassExW(&page);

    // One fixed-size window at its design place: minimise and close, no maximise.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_CONTROLPARENT;
    RECT frame{0, 0, Scale(layout::kClientWidth), Scale(layout::kClientHeight)};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const std::wstring title = Widen(layout::kTitle);
    hwnd_ = CreateWindowExW(exStyle, kFormClass, title.c_str(), style, 192, 107, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, instance, this);
    if (!hwnd_)
        throw std::runtime_error("The window cannot be created");
    SetWindowLongPtrW(hwnd_, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
    face_ = GetSysColorBrush(COLOR_BTNFACE);
    CreateControls(instance);
    // The accelerators' underlines are drawn from the start.
    SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
    ShowWindow(hwnd_, show);
    UpdateWindow(hwnd_);
    // The tool tips after the first frame, before the first key or pointer
    // move can call for one: each is a window of its own, slow to make (under
    // Wine about 10 ms of a 200 ms start).
    hints_ = new Hints(hwnd_, font_);
    refusal_ = new RefusalTip(hwnd_, font_, english_);
    AddHints();
    Focus(front::IndexOf("PageControl1"));
}

HWND Form::Named(const char* name) const { return Control(front::IndexOf(name)); }

int Form::IndexOfWindow(HWND window) const {
    for (int i = 0; i < kControlCount; ++i) {
        if (window && controls_[static_cast<std::size_t>(i)] == window)
            return i;
    }
    return -1;
}

void Form::CreateControls(HINSTANCE instance) {
    // One device context measures every caption: one for each control costs more than the measuring.
    HDC measure = CreateCompatibleDC(nullptr);
    const HGDIOBJ measureFont = measure ? GetCurrentObject(measure, OBJ_FONT) : nullptr;
    for (int i = 0; i < kControlCount; ++i) {
        const layout::Control& c = At(i);
        if (c.kind == Kind::Form) {
            controls_[static_cast<std::size_t>(i)] = hwnd_;
            continue;
        }
        HWND parent = c.parent >= 0 ? Control(c.parent) : hwnd_;
        const std::wstring caption =
            Widen((english_ ? c.caption_en : c.caption_ja) ? (english_ ? c.caption_en : c.caption_ja) : "");
        const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i));
        DWORD style = WS_CHILD | WS_VISIBLE | (c.enabled ? 0 : WS_DISABLED);
        DWORD exStyle = 0;
        const wchar_t* cls = L"STATIC";
        int x = Scale(c.x), y = Scale(c.y), w = Scale(c.width), h = Scale(c.height);
        std::wstring text = caption;
        switch (c.kind) {
            case Kind::PageControl:
                cls = WC_TABCONTROLW;
                style |= WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TCS_FOCUSONBUTTONDOWN;
                text.clear();
                break;
            case Kind::TabSheet: {
                // A page of its tabbed control: a tab, and a window on its display area.
                TCITEMW item{};
                item.mask = TCIF_TEXT;
                item.pszText = text.data();
                const int tab = static_cast<int>(SendMessageW(parent, TCM_GETITEMCOUNT, 0, 0));
                SendMessageW(parent, TCM_INSERTITEMW, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
                tabIndex_[static_cast<std::size_t>(i)] = tab;
                RECT area;
                GetClientRect(parent, &area);
                SendMessageW(parent, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
                x = area.left;
                y = area.top;
                w = area.right - area.left;
                h = area.bottom - area.top;
                cls = kPageClass;
                style = WS_CHILD | WS_CLIPCHILDREN | (tab == 0 ? WS_VISIBLE : 0);
                exStyle = WS_EX_CONTROLPARENT;
                break;  // the page window carries its tab's caption too, for readers
            }
            case Kind::GroupBox:
                cls = L"BUTTON";
                style |= BS_GROUPBOX | WS_CLIPCHILDREN;
                exStyle = WS_EX_CONTROLPARENT;
                break;
            case Kind::Label:
                style |= SS_LEFT | SS_NOTIFY;
                break;
            case Kind::Button:
                cls = L"BUTTON";
                style |= WS_TABSTOP | (c.is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
                break;
            case Kind::CheckBox:
                cls = L"BUTTON";
                style |= WS_TABSTOP | BS_AUTOCHECKBOX;
                break;
            case Kind::Edit:
                cls = L"EDIT";
                style |= WS_TABSTOP | ES_AUTOHSCROLL | (c.read_only ? ES_READONLY : 0);
                exStyle = WS_EX_CLIENTEDGE;
                text = Widen(c.text ? c.text : "");
                break;
            case Kind::Image:
                style |= SS_ICON;
                text.clear();
                break;
            case Kind::Form:
                break;
        }
        HWND control = CreateWindowExW(exStyle, cls, text.c_str(), style, x, y, w, h, parent, id, instance, nullptr);
        if (!control)
            throw std::runtime_error(std::string("The control ") + c.name + " cannot be created");
        controls_[static_cast<std::size_t>(i)] = control;
        const std::string_view name = c.name;
        HFONT font = (name == "Label7") ? serif21_ : (name == "Label8" || name == "Label9") ? serif12_ : font_;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

        if (c.kind == Kind::GroupBox)
            SetWindowSubclass(control, FrameProc, kForwardId, 0);
        if (c.kind == Kind::CheckBox)
            SendMessageW(control, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        if (c.kind == Kind::Image && icon32_)
            SendMessageW(control, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon32_));
        if (c.kind == Kind::Edit)
            LimitField(control, c.max_bytes > 0 ? static_cast<std::size_t>(c.max_bytes) : kNoByteLimit, c.read_only,
                       *this);
        if (c.kind == Kind::Label || c.kind == Kind::CheckBox) {
            // Grown where the face sets the caption wider than the design's, so that none is cut off.
            RECT need{0, 0, 0, 0};
            if (measure) {
                SelectObject(measure, font);
                DrawTextW(measure, text.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE);
            }
            int needed = need.right;
            if (c.kind == Kind::CheckBox)
                needed += GetSystemMetrics(SM_CXMENUCHECK) + Scale(4);
            if (needed > w)
                SetWindowPos(control, nullptr, 0, 0, needed, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (measure) {
        SelectObject(measure, measureFont);
        DeleteDC(measure);
    }
}

void Form::AddHints() {
    // A control's own, else its nearest enclosing control's.
    const int always = front::IndexOf("chkToolTip");
    for (int i = 0; i < kControlCount; ++i) {
        const int owner = front::HintOwner(i, english_);
        if (owner < 0 || At(i).kind == Kind::Form || At(i).kind == Kind::TabSheet)
            continue;
        hints_->Add(Control(i), Widen(english_ ? At(owner).hint_en : At(owner).hint_ja), i == always);
    }
}

bool Form::PageShown(int page) const {
    const int tabs = At(page).parent;
    return SendMessageW(Control(tabs), TCM_GETCURSEL, 0, 0) == tabIndex_[static_cast<std::size_t>(page)];
}

void Form::ShowPage(int pageControl, int tab) {
    if (SendMessageW(Control(pageControl), TCM_GETCURSEL, 0, 0) != tab)
        SendMessageW(Control(pageControl), TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
    // The page shown first, then the one left, so that the focus never falls into nothing.
    for (bool showing : {true, false}) {
        for (int i = 0; i < kControlCount; ++i) {
            if (At(i).kind != Kind::TabSheet || At(i).parent != pageControl)
                continue;
            const bool shown = tabIndex_[static_cast<std::size_t>(i)] == tab;
            if (shown == showing)
                ShowWindow(Control(i), shown ? SW_SHOWNA : SW_HIDE);
        }
    }
}

void Form::Focus(int index) {
    if (index < 0)
        return;
    SetFocus(Control(index));
    if (At(index).kind == Kind::Edit)
        SelectAll(Control(index));  // reached by the keyboard: the whole text selected
}

void Form::Click(int index) {
    const std::string_view name = At(index).name;
    if (name == "btnImagePwd")
        btnImagePwdClick();
    else if (name == "btnRandomPwd")
        btnRandomPwdClick();
    else if (name == "btnCopyImgPwd")
        btnCopyImgPwdClick();
    else if (name == "btnCopyRandomPwd")
        btnCopyRandomPwdClick();
    else if (name == "btnEnd")
        btnEndClick();
    else if (name == "chkToolTip")
        chkToolTipClick();
}

// An accelerator: a button is clicked where the focus is; a label's field takes the focus.
void Form::Activate(int index) {
    const layout::Control& c = At(index);
    if (c.kind == Kind::Label) {
        Focus(c.buddy);
    } else if (c.kind == Kind::CheckBox) {
        const LRESULT state = SendMessageW(Control(index), BM_GETCHECK, 0, 0);
        SendMessageW(Control(index), BM_SETCHECK, state == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        Click(index);
    } else {
        Click(index);
    }
}

bool Form::PreTranslate(MSG& msg) {
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))
        return false;
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            hints_->Hide();
            // A modifier alone (Shift for the next character) is no key yet.
            if (msg.wParam != VK_SHIFT && msg.wParam != VK_CONTROL && msg.wParam != VK_MENU && msg.wParam != VK_LWIN &&
                msg.wParam != VK_RWIN)
                refusal_->Hide();
            return HandleKeyDown(msg);
        case WM_CHAR:
            return HandleChar(msg, false);
        case WM_SYSCHAR:
            return HandleChar(msg, true);
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEWHEEL:
            hints_->Hide();
            refusal_->Hide();
            return false;
        default:
            return false;
    }
}

bool Form::HandleKeyDown(const MSG& msg) {
    const auto shown = [this](int page) { return PageShown(page); };
    const bool shift = Held(VK_SHIFT), ctrl = Held(VK_CONTROL), alt = Held(VK_MENU);
    const int focus = IndexOfWindow(GetFocus());
    switch (msg.wParam) {
        case VK_RETURN: {
            if (shift || ctrl || alt)
                return true;  // Enter with Shift, Ctrl or Alt does nothing
            if (focus >= 0 && At(focus).kind == Kind::Button) {
                Click(focus);
                return true;
            }
            const int target = front::EnterTarget(shown);
            if (target >= 0)
                Click(target);
            return true;
        }
        case VK_ESCAPE:
            return true;  // no button answers to it
        case VK_TAB: {
            if (alt)
                return false;
            if (!ctrl) {
                Focus(front::NextStop(focus, !shift, shown));
                return true;
            }
            // Ctrl+Tab: the next or previous page of the tabbed control that holds the focus.
            int tabs = focus;
            while (tabs >= 0 && At(tabs).kind != Kind::PageControl)
                tabs = At(tabs).parent;
            if (tabs < 0)
                return true;
            const auto count = static_cast<int>(SendMessageW(Control(tabs), TCM_GETITEMCOUNT, 0, 0));
            if (count < 2)
                return true;
            const auto current = static_cast<int>(SendMessageW(Control(tabs), TCM_GETCURSEL, 0, 0));
            bool inside = false;
            for (int i = focus; i >= 0 && i != tabs; i = At(i).parent)
                inside = inside || (At(i).kind == Kind::TabSheet);
            const int next = (current + (shift ? count - 1 : 1)) % count;
            ShowPage(tabs, next);
            if (inside) {
                for (int i = 0; i < kControlCount; ++i) {
                    if (At(i).kind == Kind::TabSheet && At(i).parent == tabs &&
                        tabIndex_[static_cast<std::size_t>(i)] == next)
                        Focus(front::FirstStopOf(i, shown));
                }
            }
            return true;
        }
        default:
            return false;
    }
}

bool Form::HandleChar(const MSG& msg, bool alt) {
    const auto c = static_cast<wchar_t>(msg.wParam);
    const auto shown = [this](int page) { return PageShown(page); };
    if (alt) {
        if (IsAsciiLetterOrDigit(c)) {
            const int target = front::AcceleratorTarget(static_cast<char>(c), shown);
            if (target >= 0)
                Activate(target);
        }
        return true;  // an Alt key no shown control answers to does nothing
    }
    const int focus = IndexOfWindow(GetFocus());
    const bool onButton = focus >= 0 && (At(focus).kind == Kind::Button || At(focus).kind == Kind::CheckBox);
    if (!onButton || !IsAsciiLetterOrDigit(c))
        return false;
    // On a button or check box the plain letter works without Alt.
    const int target = front::AcceleratorTarget(static_cast<char>(c), shown);
    if (target >= 0)
        Activate(target);
    return true;
}

void Form::Refused(HWND field, const Kept& kept, std::size_t maxBytes) {
    if (refusal_)  // made once the window is shown
        refusal_->Show(field, kept, maxBytes);
}

void Form::Command(int index, int code) {
    if (index < 0 || index >= kControlCount)
        return;
    const layout::Control& c = At(index);
    if (c.kind == Kind::Edit && code == EN_CHANGE)
        EnforceLimit(Control(index));
    else if ((c.kind == Kind::Button || c.kind == Kind::CheckBox) && code == BN_CLICKED)
        Click(index);
}

void Form::Notify(const NMHDR& header) {
    const int index = IndexOfWindow(header.hwndFrom);
    if (index >= 0 && At(index).kind == Kind::PageControl && header.code == TCN_SELCHANGE)
        ShowPage(index, static_cast<int>(SendMessageW(header.hwndFrom, TCM_GETCURSEL, 0, 0)));
}

LRESULT Form::Proc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (lParam)
                Command(LOWORD(wParam) - kFirstControlId, HIWORD(wParam));
            return 0;
        case WM_NOTIFY:
            Notify(*reinterpret_cast<const NMHDR*>(lParam));
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            // Labels, frames, check boxes and the read-only fields on the button face.
            auto dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(face_);
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (HWND focus = GetFocus(); focus && IsChild(hwnd_, focus))
                    lastFocus_ = focus;
                if (refusal_)
                    refusal_->Hide();
            } else if (!HIWORD(wParam)) {
                // Back with the focus on the control that had it.
                SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : Named("PageControl1"));
            }
            return 0;
        case WM_APP_REFUSAL_EXPIRED:
            if (refusal_)
                refusal_->Hide();
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd_);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefDlgProcW(hwnd_, message, wParam, lParam);
    }
}

template <typename F>
void Guarded(HWND window, F&& action) {
    try {
        action();
    } catch (const std::exception& failure) {
        ShowErrorBox(window, failure.what());
    } catch (...) {
        ShowErrorBox(window, "");
    }
}

void Form::btnImagePwdClick() {
    Guarded(hwnd_, [this] {
        BusyCursor busy;
        const SecretString lengthText(FieldBytes(Named("edtLen")));
        const SecretString keyword1(FieldBytes(Named("edtKey1")));
        const SecretString keyword2(FieldBytes(Named("edtKey2")));
        ImagePwdResult result = MakeImagePwd(engine_, readSettings(lengthText.get()), keyword1.get(), keyword2.get());
        const WipeOnExit wipe{&result.password, &result.keyword2Text, &result.lengthText};
        writeDigitsSwitch(result.digits);
        WriteField(Named("edtKey2"), result.keyword2Text);
        WriteField(Named("edtLen"), result.lengthText);
        WriteField(Named("edtImgPwd"), result.password);
    });
}

void Form::btnRandomPwdClick() {
    Guarded(hwnd_, [this] {
        BusyCursor busy;
        const SecretString lengthText(FieldBytes(Named("edtLen")));
        RandomPwdResult result = MakeRandomPwd(engine_, readSettings(lengthText.get()));
        const WipeOnExit wipe{&result.password, &result.lengthText};
        writeDigitsSwitch(result.digits);
        WriteField(Named("edtLen"), result.lengthText);
        WriteField(Named("edtRandomPwd"), result.password);
    });
}

// The whole text of a result field to the clipboard, as a secret; the focus
// stays on the button, so the selection shows once the field has the focus again.
void Form::copyResult(const char* field) {
    Guarded(hwnd_, [&] {
        HWND edit = Named(field);
        SelectAll(edit);
        std::wstring text = FieldUnits(edit);
        try {
            CopySecret(hwnd_, text);
        } catch (...) {
            WipeUnits(text);
            throw;
        }
        WipeUnits(text);
    });
}

void Form::btnCopyImgPwdClick() { copyResult("edtImgPwd"); }

void Form::btnCopyRandomPwdClick() { copyResult("edtRandomPwd"); }

void Form::chkToolTipClick() { hints_->SetOn(SendMessageW(Named("chkToolTip"), BM_GETCHECK, 0, 0) == BST_CHECKED); }

void Form::btnEndClick() { DestroyWindow(hwnd_); }

PwdSettings Form::readSettings(const std::string& lengthText) const {
    const auto ticked = [this](const char* name) {
        return SendMessageW(Named(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
    };
    return {ticked("chkUpperCase"), ticked("chkLowerCase"), ticked("chkNumber"), lengthText};
}

void Form::writeDigitsSwitch(bool digits) {
    if (digits && SendMessageW(Named("chkNumber"), BM_GETCHECK, 0, 0) != BST_CHECKED)
        SendMessageW(Named("chkNumber"), BM_SETCHECK, BST_CHECKED, 0);
}

}  // namespace kelvaro::win
