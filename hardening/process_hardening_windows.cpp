// HardenProcess for Windows: the same aims by Windows' own means. No crash
// dump of the process's memory is offered or written (Windows Error
// Reporting keeps no heap and shows no dialog), DLLs load only from the system folder, and the process mitigations
// that cannot break a statically linked program are asked for.
#include <windows.h>

#include <string>

#include "process_hardening.h"

// From werapi.h, which mingw-w64 10 cannot compile on its own; in kernel32.
extern "C" HRESULT WINAPI WerSetFlags(DWORD flags);

namespace kelvaro {
namespace {

constexpr DWORD kWerNoHeap = 1;                   // WER_FAULT_REPORTING_FLAG_NOHEAP
constexpr DWORD kWerDisableThreadSuspension = 4;  // WER_FAULT_REPORTING_FLAG_DISABLE_THREAD_SUSPENSION

std::string LastError() { return "error " + std::to_string(GetLastError()); }

// Each policy a structure whose flags are set; `what` names it in a failure.
template <typename Policy>
void Mitigate(PROCESS_MITIGATION_POLICY which, Policy policy, const char* what, std::vector<std::string>& failures) {
    if (!SetProcessMitigationPolicy(which, &policy, sizeof policy))
        failures.push_back(std::string("cannot set the process mitigation ") + what + ": " + LastError());
}

}  // namespace

std::vector<std::string> HardenProcess() {
    std::vector<std::string> failures;
    // No "stopped working" dialog and no dump of a fault.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    if (FAILED(WerSetFlags(kWerNoHeap | kWerDisableThreadSuspension)))
        failures.push_back("cannot keep the heap out of error reports");
    if (!SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        failures.push_back("cannot limit DLLs to the system folder: " + LastError());

    PROCESS_MITIGATION_STRICT_HANDLE_CHECK_POLICY handles{};
    handles.RaiseExceptionOnInvalidHandleReference = 1;
    handles.HandleExceptionsPermanentlyEnabled = 1;
    Mitigate(ProcessStrictHandleCheckPolicy, handles, "strict handle checks", failures);
    PROCESS_MITIGATION_EXTENSION_POINT_DISABLE_POLICY extensions{};
    extensions.DisableExtensionPoints = 1;  // no AppInit DLLs, no window hooks of other programs loaded here
    Mitigate(ProcessExtensionPointDisablePolicy, extensions, "no extension points", failures);
    PROCESS_MITIGATION_IMAGE_LOAD_POLICY images{};
    images.NoRemoteImages = 1;
    images.NoLowMandatoryLabelImages = 1;
    images.PreferSystem32Images = 1;
    Mitigate(ProcessImageLoadPolicy, images, "image load", failures);
    return failures;
}

}  // namespace kelvaro
