#include "secret_clipboard.h"

#include <cstring>
#include <stdexcept>

#include "kelvaro/wipe.h"

namespace kelvaro::win {
namespace {

// Memory for one clipboard format, freed unless the clipboard took it.
class Global {
public:
    Global(const void* data, std::size_t size) : handle_(GlobalAlloc(GMEM_MOVEABLE, size)), size_(size) {
        if (!handle_)
            throw std::runtime_error("Out of memory for the clipboard");
        void* p = GlobalLock(handle_);
        std::memcpy(p, data, size);
        GlobalUnlock(handle_);
    }
    ~Global() {
        if (!handle_)
            return;
        if (void* p = GlobalLock(handle_)) {
            WipeBytes(p, size_);  // not taken: a password must not stay in freed memory
            GlobalUnlock(handle_);
        }
        GlobalFree(handle_);
    }
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;
    void Put(UINT format) {
        if (SetClipboardData(format, handle_))
            handle_ = nullptr;  // the clipboard's now
    }

private:
    HGLOBAL handle_;
    std::size_t size_;
};

class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND owner) {
        // Another program may hold it for a moment.
        for (int attempt = 0; attempt < 20 && !open_; ++attempt) {
            open_ = OpenClipboard(owner) != 0;
            if (!open_)
                Sleep(10);
        }
        if (!open_)
            throw std::runtime_error("The clipboard is in use by another program");
    }
    ~OpenClipboardScope() {
        if (open_)
            CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;

private:
    bool open_ = false;
};

void PutFlag(const wchar_t* name, DWORD value) {
    const UINT format = RegisterClipboardFormatW(name);
    if (!format)
        return;
    Global data(&value, sizeof value);
    data.Put(format);
}

}  // namespace

void CopySecret(HWND owner, std::wstring_view text) {
    if (text.empty())
        return;
    OpenClipboardScope clipboard(owner);
    EmptyClipboard();
    {
        std::wstring units(text);
        Global data(units.c_str(), (units.size() + 1) * sizeof(wchar_t));
        WipeBytes(units.data(), units.size() * sizeof(wchar_t));
        data.Put(CF_UNICODETEXT);
    }
    // Windows' clipboard history and cloud clipboard keep nothing of it, and
    // monitors that honour the mark pass it over.
    PutFlag(L"ExcludeClipboardContentFromMonitorProcessing", 0);
    PutFlag(L"CanIncludeInClipboardHistory", 0);
    PutFlag(L"CanUploadToCloudClipboard", 0);
}

}  // namespace kelvaro::win
