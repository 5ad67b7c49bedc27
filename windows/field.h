// The edit fields: their text as code page 932 bytes, the byte limit every
// edit is held to, the secret clipboard on every copy path, and a click in
// a result field selecting its whole text.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "kelvaro/field_rules.h"

namespace kelvaro::win {

class Form;

// Takes over the edit's keys, pastes and copies. `maxBytes` counts code page
// 932 bytes (kNoByteLimit for none); `selectOnClick` for the result fields.
void LimitField(HWND edit, std::size_t maxBytes, bool selectOnClick, Form& form);

// The field's text as code page 932 bytes under its limit; throws
// std::runtime_error when it holds a character it cannot take.
std::string FieldBytes(HWND edit);

// Shows `bytes` (code page 932) in the field, unless it shows them already.
void WriteField(HWND edit, std::string_view bytes);

// The field's text (UTF-16), and the same wiped.
std::wstring FieldUnits(HWND edit);
void WipeUnits(std::wstring& units);

// Cuts the field's text to what it takes, after a change that came by no
// key or paste (an input method writing into it): the field's limits hold
// whatever the way in.
void EnforceLimit(HWND edit);

// Selects the whole text of a field.
void SelectAll(HWND edit);

}  // namespace kelvaro::win
