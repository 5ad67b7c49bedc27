// Texts every window front builds alike from its own translated pieces, with
// no toolkit: the refusal tip's lines and the error box's message.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "kelvaro/field_table.h"

namespace kelvaro::front {

// The refusal tip's texts in one language, as the catalogue gives them: a
// reason's text (%1 the field's byte limit), and the line naming characters
// without a code (%1 the characters).
struct RefusalTexts {
    std::u16string_view noCode;
    std::u16string_view tooLong;
    std::u16string_view lineBreak;
    std::u16string_view nul;
    std::u16string_view noCodeNamed;

    std::u16string_view Of(Refusal why) const;
};

// What the tip says of what an edit left out: a line for each reason in
// `reasons` (1 << Refusal), in this order: characters without a code (named,
// space between them, when the edit was more than one character, `some`, and
// any are given), the limit, a line break, a NUL. Lines end with '\n' between
// them; empty when no reason is given.
std::u16string RefusalTipText(const RefusalTexts& texts, unsigned reasons, std::span<const std::u16string_view> noCode,
                              bool some, std::size_t maxBytes);

// The error box's text: the failure's message, with a full stop appended when
// the message is not empty and its last byte sorts above '.' (so "failed"
// gets one, "failed!" and "(none)" do not).
std::string ErrorBoxText(std::string_view message);

}  // namespace kelvaro::front
