#include "field.h"

#include <commctrl.h>

#include <memory>
#include <stdexcept>

#include "form.h"
#include "kelvaro/cp932.h"
#include "kelvaro/wipe.h"
#include "secret_clipboard.h"

namespace kelvaro::win {
namespace {

constexpr UINT_PTR kSubclassId = 0x4b45;  // "KE"

struct Field {
    Field(std::size_t limit, bool selects, Form* owner) : maxBytes(limit), selectOnClick(selects), form(owner) {}
    std::size_t maxBytes;
    bool selectOnClick;
    Form* form;
    bool pressed = false;
    wchar_t highSurrogate = 0;
    bool correcting = false;
    FieldRules rules;
};

std::u16string_view Units(std::wstring_view text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

constexpr wchar_t kFieldProperty[] = L"KelvaroField";

Field* FieldOf(HWND edit) { return static_cast<Field*>(GetPropW(edit, kFieldProperty)); }

std::wstring ClipboardUnits(HWND owner) {
    std::wstring text;
    if (!OpenClipboard(owner))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

struct Selection {
    DWORD start = 0;
    DWORD end = 0;
};

Selection SelectionOf(HWND edit) {
    Selection s;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s.start), reinterpret_cast<LPARAM>(&s.end));
    return s;
}

// Puts in place of the selection what the field keeps of `inserted`, as
// typing its characters one by one would (characters without a code or past
// the limit left out, the rest kept; a line break or NUL ends it), looking
// at no more of a long paste than the field can keep; tells the form when
// something was left out.
void Insert(HWND edit, Field& field, std::wstring_view inserted) {
    std::wstring text = FieldUnits(edit);
    const Selection sel = SelectionOf(edit);
    const std::wstring_view all(text);
    const std::size_t start = std::min<std::size_t>(sel.start, all.size());
    const std::size_t end = std::min<std::size_t>(std::max<std::size_t>(sel.end, start), all.size());
    const std::wstring_view seen =
        inserted.substr(0, std::min(inserted.size(), InsertionUnitsSeen(field.maxBytes, all.size() - (end - start))));
    std::wstring part(seen.size(), L'\0');
    const Kept kept = field.rules.Insert(Units(all.substr(0, start)), Units(seen), Units(all.substr(end)),
                                         field.maxBytes, reinterpret_cast<char16_t*>(part.data()));
    WipeUnits(text);
    part.resize(kept.units);
    if (!part.empty())
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(part.c_str()));
    WipeUnits(part);
    if (kept.reasons != 0)
        field.form->Refused(edit, kept, field.maxBytes);
}

void CopySelection(HWND edit) {
    std::wstring text = FieldUnits(edit);
    const Selection sel = SelectionOf(edit);
    if (sel.end > sel.start && sel.end <= text.size()) {
        try {
            CopySecret(GetAncestor(edit, GA_ROOT), std::wstring_view(text).substr(sel.start, sel.end - sel.start));
        } catch (...) {
            // The field's own copy fails silently, as the system's does.
        }
    }
    WipeUnits(text);
}

LRESULT CALLBACK FieldProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    Field& field = *reinterpret_cast<Field*>(data);
    const bool readOnly = (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0;
    switch (message) {
        case WM_CHAR: {
            const auto c = static_cast<wchar_t>(wParam);
            if (c < 0x20 || c == 0x7f || readOnly)
                break;  // the edit's own keys (Ctrl+V, Backspace, ...) and the read-only fields
            if (IS_HIGH_SURROGATE(c)) {
                field.highSurrogate = c;
                return 0;
            }
            wchar_t units[2] = {c, 0};
            std::size_t count = 1;
            if (IS_LOW_SURROGATE(c) && field.highSurrogate) {
                units[0] = field.highSurrogate;
                units[1] = c;
                count = 2;
            }
            field.highSurrogate = 0;
            Insert(edit, field, std::wstring_view(units, count));
            WipeBytes(units, sizeof units);
            return 0;
        }
        case WM_PASTE: {
            if (readOnly)
                return 0;
            std::wstring pasted = ClipboardUnits(edit);
            if (!pasted.empty())
                Insert(edit, field, pasted);
            WipeUnits(pasted);
            return 0;
        }
        case WM_COPY:
            CopySelection(edit);
            return 0;
        case WM_CUT:
            if (readOnly)
                return 0;
            CopySelection(edit);
            SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
            return 0;
        case WM_KEYDOWN: {
            // The edit's own copy, cut and paste keys, which it would handle
            // without its copy, cut and paste messages.
            const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
            if (wParam == VK_INSERT && ctrl && !shift)
                return SendMessageW(edit, WM_COPY, 0, 0);
            if (wParam == VK_INSERT && shift && !ctrl)
                return SendMessageW(edit, WM_PASTE, 0, 0);
            if (wParam == VK_DELETE && shift && !ctrl)
                return SendMessageW(edit, WM_CUT, 0, 0);
            break;
        }
        case WM_LBUTTONDOWN:
            field.pressed = true;
            break;
        case WM_LBUTTONUP: {
            const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
            if (field.pressed && field.selectOnClick) {
                RECT client;
                GetClientRect(edit, &client);
                const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                if (PtInRect(&client, at))
                    SelectAll(edit);  // after the edit's own placing of the caret
            }
            field.pressed = false;
            return result;
        }
        case WM_NCDESTROY:
            RemoveWindowSubclass(edit, FieldProc, kSubclassId);
            RemovePropW(edit, kFieldProperty);
            delete &field;
            break;
        default:
            break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace

void LimitField(HWND edit, std::size_t maxBytes, bool selectOnClick, Form& form) {
    auto field = std::make_unique<Field>(maxBytes, selectOnClick, &form);
    SetPropW(edit, kFieldProperty, field.get());
    SetWindowSubclass(edit, FieldProc, kSubclassId, reinterpret_cast<DWORD_PTR>(field.release()));
}

std::wstring FieldUnits(HWND edit) {
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(edit, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

void WipeUnits(std::wstring& units) {
    units.resize(units.capacity());
    WipeBytes(units.data(), units.size() * sizeof(wchar_t));
    units.clear();
}

std::string FieldBytes(HWND edit) {
    Field* field = FieldOf(edit);
    std::wstring text = FieldUnits(edit);
    FieldRules rules;
    kelvaro::FieldBytes result = rules.ToFieldBytes(Units(text), field ? field->maxBytes : kNoByteLimit);
    WipeUnits(text);
    if (!result.bytes)
        throw std::runtime_error("A field holds a text it cannot take");
    std::string bytes = std::move(*result.bytes);
    Wipe(*result.bytes);
    return bytes;
}

void WriteField(HWND edit, std::string_view bytes) {
    std::u16string units = Cp932ToUtf16(bytes);
    std::wstring text(units.begin(), units.end());
    units.resize(units.capacity());
    WipeBytes(units.data(), units.size() * sizeof(char16_t));
    std::wstring shown = FieldUnits(edit);
    if (shown != text)
        SetWindowTextW(edit, text.c_str());
    WipeUnits(shown);
    WipeUnits(text);
}

void EnforceLimit(HWND edit) {
    Field* field = FieldOf(edit);
    if (!field || field->correcting)
        return;
    std::wstring text = FieldUnits(edit);
    const Fit fit = field->rules.Take(Units(text), field->maxBytes);
    if (fit.stop != Refusal::kNone) {
        field->correcting = true;
        text.resize(fit.units);
        SetWindowTextW(edit, text.c_str());
        SendMessageW(edit, EM_SETSEL, fit.units, static_cast<LPARAM>(fit.units));
        field->correcting = false;
        Kept cut;
        cut.stop = fit.stop;
        cut.reasons = 1u << static_cast<unsigned>(fit.stop);
        field->form->Refused(edit, cut, field->maxBytes);
    }
    WipeUnits(text);
}

void SelectAll(HWND edit) { SendMessageW(edit, EM_SETSEL, 0, -1); }

}  // namespace kelvaro::win
