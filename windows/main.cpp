// kelvaro.exe: the window on Win32. Takes no command line, keeps nothing,
// returns 0.
#include <windows.h>

#include <commctrl.h>

#include <exception>

#include "error_box.h"
#include "form.h"
#include "kelvaro/pwd_random.h"

namespace {

// No crash dump of the process's memory (keywords, passwords) by Windows'
// error reporting, and the process mitigations that apply to a program that
// loads no plug-ins.
void HardenProcess() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    using SetPolicy = BOOL(WINAPI*)(PROCESS_MITIGATION_POLICY, PVOID, SIZE_T);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto set =
        kernel
            ? reinterpret_cast<SetPolicy>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetProcessMitigationPolicy")))
            : nullptr;
    if (!set)
        return;  // older Windows, or Wine
    PROCESS_MITIGATION_EXTENSION_POINT_DISABLE_POLICY extensions{};
    extensions.DisableExtensionPoints = 1;
    set(ProcessExtensionPointDisablePolicy, &extensions, sizeof extensions);
    PROCESS_MITIGATION_IMAGE_LOAD_POLICY images{};
    images.NoRemoteImages = 1;
    images.NoLowMandatoryLabelImages = 1;
    images.PreferSystem32Images = 1;
    set(ProcessImageLoadPolicy, &images, sizeof images);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    HardenProcess();
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    kelvaro::PwdEngine engine;  // state 1 and the reseed mark set, for the whole run
    try {
        kelvaro::win::Form form(engine);
        form.Create(instance, show);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (form.PreTranslate(msg))
                continue;
            if (form.hwnd() && IsWindow(form.hwnd()) && IsDialogMessageW(form.hwnd(), &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    } catch (const std::exception& failure) {
        kelvaro::win::ShowErrorBox(nullptr, failure.what());
    } catch (...) {
        kelvaro::win::ShowErrorBox(nullptr, "");
    }
    engine.random.Forget();
    return 0;
}
