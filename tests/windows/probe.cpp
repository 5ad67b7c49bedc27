// kelvaro_probe.exe: reads the running Kelvaro window from outside, through
// its window handles, as the Wine tests need it. Each argument is a command,
// run in turn; output is UTF-8, one line per answer.
//   controls            every control: name, class, parent, place, size (in the
//                       parent's client area), text, visible, tab stop, checked
//   state               "mode<N> <focus> img<-> rnd<->" (a result field: "-" when empty), or "closed"
//   focus               the focused control's name, and "all" when a field has its whole text selected
//   text NAME           a control's text
//   settext NAME TEXT   sets a field's text (as a paste would leave it)
//   setfocus NAME       gives a control the focus
//   caret NAME N        puts a field's caret after its first N UTF-16 units
//   center NAME         the screen point at the middle of a control
//   at NAME X Y         the screen point of a design place inside a control
//   point X Y           the screen point of a design place in the window's client area
//   cursor              the pointer's cursor now (a handle of the window's process)
//   cursor-of NAME      the cursor the window sets with the pointer over a control (or Form1's
//                       bare client area): asked of it as the pointer would (WM_SETCURSOR), so
//                       that no earlier cursor still shown is taken for it
//   wait-cursor C       waits until the pointer shows cursor C: the window has handled every
//                       input before the pointer's last move
//   wait-cursor-change C  waits until the pointer shows another cursor than C, and says which
//   wait-tip TEXT       waits until a hint (tool tip) of the window shows TEXT
//   wait-no-tip         waits until no tool tip of the window is shown
//   tips                the texts of the window's tool tips that are shown
//   watch-tips FILE     says "ready", then records every text a tool tip of the window shows
//                       until FILE exists, and says them, each once, then "end": a tip is
//                       seen however soon it goes
//   clipboard           the clipboard's formats by name, then its text
//   hold-clipboard FILE keeps the clipboard open, as another program may, says "ready" once it
//                       has it, and closes it once FILE exists, then says "end"
//   wait-box            waits for a message box of the window's process; says
//                       "<caption>\t<text>\t<window enabled 0/1>"
//   wait-no-box         waits until no message box of the window's process is shown
//   wait-menu           waits until a popup menu is shown
//   wait-closed         waits until the window is gone
//   style               the frame's boxes: minimise, maximise, resizable
//   dpi                 the window's scale: its client width and height
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kelvaro/front_rules.h"
#include "kelvaro/layout.h"
#include "utf.h"  // the window's own UTF-8 and UTF-16 conversions

namespace {

using kelvaro::win::Narrow;
using kelvaro::win::Widen;

constexpr int kFirstControlId = 1000;
const DWORD kWaitMs =
    std::getenv("KELVARO_WAIT_SECS") ? static_cast<DWORD>(std::atoi(std::getenv("KELVARO_WAIT_SECS"))) * 1000 : 60000;

void Say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "kelvaro_probe: %s\n", why.c_str());
    std::exit(1);
}

HWND Window() { return FindWindowW(L"TForm1", L"Kelvaro"); }

HWND MustWindow() {
    HWND w = Window();
    if (!w)
        Fail("no window titled Kelvaro");
    return w;
}

std::wstring TextOf(HWND w) {
    wchar_t buffer[1024] = {};
    SendMessageTimeoutW(w, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, nullptr);
    return buffer;
}

std::string ClassOf(HWND w) {
    wchar_t name[256] = {};
    GetClassNameW(w, name, 256);
    return Narrow(name);
}

struct Found {
    std::vector<HWND> all;
};

BOOL CALLBACK Collect(HWND w, LPARAM data) {
    reinterpret_cast<Found*>(data)->all.push_back(w);
    return TRUE;
}

int IndexOf(HWND w) {
    const int id = GetDlgCtrlID(w) - kFirstControlId;
    return id >= 0 && id < static_cast<int>(std::size(kelvaro::layout::kControls)) ? id : -1;
}

std::string NameOf(HWND w, HWND form) {
    if (w == form)
        return "Form1";
    const int i = IndexOf(w);
    return i >= 0 ? kelvaro::layout::kControls[i].name : "";
}

HWND Control(const std::string& name) {
    HWND form = MustWindow();
    const int index = kelvaro::front::IndexOf(name);
    if (index < 0)
        Fail("no control " + name);
    Found found;
    EnumChildWindows(form, Collect, reinterpret_cast<LPARAM>(&found));
    for (HWND w : found.all) {
        if (IndexOf(w) == index)
            return w;
    }
    Fail("the window has no control " + name);
}

HWND FocusOf(HWND form) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info);
    return info.hwndFocus;
}

void Controls() {
    HWND form = MustWindow();
    RECT client;
    GetClientRect(form, &client);
    Say("Form1\t" + ClassOf(form) + "\t\t0\t0\t" + std::to_string(client.right) + "\t" + std::to_string(client.bottom) +
        "\t" + Narrow(TextOf(form)) + "\t1\t0\t0");
    Found found;
    EnumChildWindows(form, Collect, reinterpret_cast<LPARAM>(&found));
    for (HWND w : found.all) {
        const std::string name = NameOf(w, form);
        if (name.empty())
            continue;
        HWND parent = GetParent(w);
        RECT r;
        GetWindowRect(w, &r);
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
        const LONG style = GetWindowLongW(w, GWL_STYLE);
        std::string text = Narrow(TextOf(w));
        const std::string cls = ClassOf(w);
        if (cls == "SysTabControl32")
            text.clear();  // the tabs' captions are the pages' (each page window carries its own)
        const bool checked = cls == "Button" && SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED;
        Say(name + "\t" + cls + "\t" + NameOf(parent, form) + "\t" + std::to_string(r.left) + "\t" +
            std::to_string(r.top) + "\t" + std::to_string(r.right - r.left) + "\t" + std::to_string(r.bottom - r.top) +
            "\t" + text + "\t" + ((style & WS_VISIBLE) ? "1" : "0") + "\t" + ((style & WS_TABSTOP) ? "1" : "0") + "\t" +
            (checked ? "1" : "0"));
    }
}

std::string State() {
    HWND form = Window();
    if (!form)
        return "closed";
    const LRESULT mode = SendMessageW(Control("PageControl1"), TCM_GETCURSEL, 0, 0);
    return "mode" + std::to_string(mode + 1) + " " + NameOf(FocusOf(form), form) + " img" +
           (TextOf(Control("edtImgPwd")).empty() ? "-" : "") + " rnd" +
           (TextOf(Control("edtRandomPwd")).empty() ? "-" : "");
}

std::string Focus() {
    HWND form = MustWindow();
    HWND focus = FocusOf(form);
    std::string answer = NameOf(focus, form);
    if (std::getenv("PROBE_DEBUG")) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info);
        answer += " flags " + std::to_string(info.flags);
    }
    if (ClassOf(focus) == "Edit") {
        const auto sel = static_cast<DWORD>(SendMessageW(focus, EM_GETSEL, 0, 0));
        const auto length = static_cast<DWORD>(TextOf(focus).size());
        if (LOWORD(sel) == 0 && HIWORD(sel) == length)
            answer += " all";
        if (std::getenv("PROBE_DEBUG"))
            answer += " sel " + std::to_string(LOWORD(sel)) + " " + std::to_string(HIWORD(sel)) + " of " +
                      std::to_string(length);
    }
    return answer;
}

void SetFocusTo(const std::string& name) {
    HWND control = Control(name);
    const DWORD theirs = GetWindowThreadProcessId(control, nullptr);
    const DWORD ours = GetCurrentThreadId();
    AttachThreadInput(ours, theirs, TRUE);
    SetFocus(control);
    AttachThreadInput(ours, theirs, FALSE);
    for (DWORD waited = 0; FocusOf(MustWindow()) != control; waited += 10) {
        if (waited > kWaitMs)
            Fail("cannot give " + name + " the focus");
        Sleep(10);
    }
}

POINT Center(const std::string& name) {
    RECT r;
    GetWindowRect(Control(name), &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::vector<std::string> Tips() {
    HWND form = MustWindow();
    DWORD pid = 0;
    GetWindowThreadProcessId(form, &pid);
    struct Search {
        DWORD pid;
        std::vector<std::string> texts;
    } search{pid, {}};
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == s.pid && ClassOf(w) == "tooltips_class32" &&
                (IsWindowVisible(w) || std::getenv("PROBE_DEBUG")))
                s.texts.push_back(Narrow(TextOf(w)) +
                                  (std::getenv("PROBE_DEBUG") ? (IsWindowVisible(w) ? " [shown]" : " [hidden]") : ""));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.texts;
}

void Clipboard() {
    for (int attempt = 0; !OpenClipboard(nullptr); ++attempt) {
        if (attempt > 500)
            Fail("cannot open the clipboard");
        Sleep(10);
    }
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
        wchar_t name[256] = {};
        if (GetClipboardFormatNameW(format, name, 256) > 0) {
            std::string line = "format " + Narrow(name);
            if (HANDLE data = GetClipboardData(format)) {
                if (GlobalSize(data) >= sizeof(DWORD)) {
                    const auto* value = static_cast<const DWORD*>(GlobalLock(data));
                    line += " " + std::to_string(*value);
                    GlobalUnlock(data);
                }
            }
            Say(line);
        } else if (format == CF_UNICODETEXT) {
            Say("format CF_UNICODETEXT");
        }
    }
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    Say("text " + Narrow(text));
}

// A shown window of the Kelvaro window's process with this class, or none.
HWND ShownOfClass(const char* wanted) {
    DWORD pid = 0;
    GetWindowThreadProcessId(MustWindow(), &pid);
    struct Search {
        DWORD pid;
        const char* cls;
        HWND found;
    } search{pid, wanted, nullptr};
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == s.pid && IsWindowVisible(w) && ClassOf(w) == s.cls) {
                s.found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits until `shown` says what is wanted.
template <typename F>
void WaitFor(const std::string& what, F shown) {
    for (DWORD waited = 0; !shown(); waited += 10) {
        if (waited > kWaitMs)
            Fail("waited in vain for " + what);
        Sleep(10);
    }
}

// A message box's caption, its message (the text of its labels) and whether its owner takes input.
std::string BoxAnswer(HWND box) {
    Found found;
    EnumChildWindows(box, Collect, reinterpret_cast<LPARAM>(&found));
    std::string message;
    for (HWND w : found.all) {
        if (ClassOf(w) == "Static" && !TextOf(w).empty())
            message += Narrow(TextOf(w));
    }
    return Narrow(TextOf(box)) + "\t" + message + "\t" + (IsWindowEnabled(MustWindow()) ? "1" : "0");
}

std::string CursorNow() {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    GetCursorInfo(&info);
    return std::to_string(reinterpret_cast<std::uintptr_t>(info.hCursor));
}

// Cursor handles are the window process's own: they are told apart by value.
void WaitCursor(const std::string& handle) {
    for (DWORD waited = 0; CursorNow() != handle; waited += 5) {
        if (waited > kWaitMs)
            Fail("the pointer never showed the cursor " + handle + " (it shows " + CursorNow() + ")");
        Sleep(5);
    }
}

// Waits until the cursor is no longer `handle`, and says what it is.
std::string WaitCursorChange(const std::string& handle) {
    for (DWORD waited = 0; CursorNow() == handle; waited += 5) {
        if (waited > kWaitMs)
            Fail("the pointer's cursor never changed from " + handle);
        Sleep(5);
    }
    return CursorNow();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(Narrow(argv[i]));
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& command = args[i];
        const auto next = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                Fail(command + " needs an argument");
            return args[++i];
        };
        if (command == "controls") {
            Controls();
        } else if (command == "state") {
            Say(State());
        } else if (command == "focus") {
            Say(Focus());
        } else if (command == "text") {
            Say(Narrow(TextOf(Control(next()))));
        } else if (command == "settext") {
            const std::string& name = next();
            const std::wstring text = Widen(next());
            SendMessageW(Control(name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            // The caret after the text, as typing it would leave it.
            SendMessageW(Control(name), EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
        } else if (command == "caret") {
            const std::string& name = next();
            const int at = std::stoi(next());
            SendMessageW(Control(name), EM_SETSEL, static_cast<WPARAM>(at), at);
        } else if (command == "setfocus") {
            SetFocusTo(next());
        } else if (command == "center") {
            const POINT p = Center(next());
            Say(std::to_string(p.x) + " " + std::to_string(p.y));
        } else if (command == "at") {
            // A place inside a control, in design pixels from its top left, at the window's scale.
            HWND control = Control(next());
            POINT p{std::stoi(next()), 0};
            p.y = std::stoi(next());
            RECT client;
            GetClientRect(MustWindow(), &client);
            p.x = MulDiv(p.x, client.right, kelvaro::layout::kClientWidth);
            p.y = MulDiv(p.y, client.bottom, kelvaro::layout::kClientHeight);
            RECT r;
            GetWindowRect(control, &r);
            Say(std::to_string(r.left + p.x) + " " + std::to_string(r.top + p.y));
        } else if (command == "point") {
            POINT p{std::stoi(next()), 0};
            p.y = std::stoi(next());
            HWND form = MustWindow();
            RECT client;
            GetClientRect(form, &client);
            // Design pixels to the window's scale.
            p.x = MulDiv(p.x, client.right, kelvaro::layout::kClientWidth);
            p.y = MulDiv(p.y, client.bottom, kelvaro::layout::kClientHeight);
            ClientToScreen(form, &p);
            Say(std::to_string(p.x) + " " + std::to_string(p.y));
        } else if (command == "wait-cursor") {
            WaitCursor(next());
        } else if (command == "cursor") {
            Say(CursorNow());
        } else if (command == "cursor-of") {
            const std::string& name = next();
            HWND under = name == "Form1" ? MustWindow() : Control(name);
            SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            Say(CursorNow());
        } else if (command == "wait-cursor-change") {
            Say(WaitCursorChange(next()));
        } else if (command == "wait-tip") {
            const std::string& wanted = next();
            for (DWORD waited = 0;; waited += 20) {
                bool shown = false;
                for (const std::string& tip : Tips())
                    shown = shown || tip == wanted;
                if (shown)
                    break;
                if (waited > kWaitMs)
                    Fail("no hint showed " + wanted);
                Sleep(20);
            }
        } else if (command == "wait-no-tip") {
            WaitFor("the tool tips to go", [] { return Tips().empty(); });
        } else if (command == "tips") {
            for (const std::string& tip : Tips())
                Say(tip);
        } else if (command == "watch-tips") {
            const std::wstring stop = Widen(next());
            Say("ready");
            std::vector<std::string> seen;
            for (DWORD waited = 0;; waited += 2) {
                for (const std::string& tip : Tips()) {
                    if (std::find(seen.begin(), seen.end(), tip) == seen.end())
                        seen.push_back(tip);
                }
                if (GetFileAttributesW(stop.c_str()) != INVALID_FILE_ATTRIBUTES)
                    break;
                if (waited > kWaitMs)
                    Fail("watch-tips: nothing ended the watch");
                Sleep(2);
            }
            for (const std::string& tip : seen)
                Say(tip);
            Say("end");
        } else if (command == "hold-clipboard") {
            const std::wstring stop = Widen(next());
            WaitFor("the clipboard", [] { return OpenClipboard(nullptr) != 0; });
            Say("ready");
            WaitFor("the end of the hold", [&] { return GetFileAttributesW(stop.c_str()) != INVALID_FILE_ATTRIBUTES; });
            CloseClipboard();
            Say("end");
        } else if (command == "wait-box") {
            HWND box = nullptr;
            WaitFor("a message box", [&] { return (box = ShownOfClass("#32770")) != nullptr; });
            Say(BoxAnswer(box));
        } else if (command == "wait-no-box") {
            WaitFor("the message box to close", [] { return ShownOfClass("#32770") == nullptr; });
        } else if (command == "wait-menu") {
            WaitFor("a popup menu",
                    [] { return FindWindowW(L"#32768", nullptr) && IsWindowVisible(FindWindowW(L"#32768", nullptr)); });
        } else if (command == "clipboard") {
            Clipboard();
        } else if (command == "wait-closed") {
            for (DWORD waited = 0; Window(); waited += 20) {
                if (waited > kWaitMs)
                    Fail("the window did not close");
                Sleep(20);
            }
        } else if (command == "style") {
            // The frame: what the user can do with the window.
            const LONG style = GetWindowLongW(MustWindow(), GWL_STYLE);
            std::string answer;
            if (style & WS_MINIMIZEBOX)
                answer += "minimise";
            if (style & WS_MAXIMIZEBOX)
                answer += " maximise";
            if (style & WS_THICKFRAME)
                answer += " resizable";
            Say(answer);
        } else if (command == "dpi") {
            RECT client;
            GetClientRect(MustWindow(), &client);
            Say(std::to_string(client.right) + " " + std::to_string(client.bottom));
        } else {
            Fail("unknown command " + command);
        }
    }
    return 0;
}
