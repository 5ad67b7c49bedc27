// Text from outside a program (an argument, an option, the environment, the
// locale's data, a server's answer) made safe to print on a terminal. The one
// way every Kelvaro program repeats such text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvaro {

// Texts longer than this many characters are cut.
inline constexpr std::size_t kShownCharacters = 64;

// `text` as it may be printed: control characters (C0, DEL, C1) and bytes
// that are not valid UTF-8 written as \xHH, and the bidirectional controls
// (U+202E and the like, which reorder what follows) as \uHHHH, so that
// nothing in it acts on a terminal; valid UTF-8 kept when `utf8` is true (the locale's encoding is
// UTF-8), every byte past ASCII escaped otherwise. Past `maxCharacters`
// characters the text is cut and "... (N bytes)" added. Pure: no locale,
// no allocation but the result's.
std::string ShownText(std::string_view text, bool utf8, std::size_t maxCharacters = kShownCharacters);

// ShownText for the locale set with setlocale (LC_CTYPE).
std::string ShownText(std::string_view text);

}  // namespace kelvaro
