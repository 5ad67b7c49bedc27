// Texts from outside the program (the environment, the command line, a
// server's answer) as they may be written to a terminal: what would act on
// the terminal or is not UTF-8 shown as \xHH, as kelvaro-cli shows them.
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// Control characters (C0, DEL, C1) and bytes that are not UTF-8 as \xHH (the
// character's code, or the byte); past `maxCharacters` characters the text
// is cut and ends with "… (N bytes)", N its whole length.
std::string ShownText(std::string_view bytes, std::size_t maxCharacters = 64);

}  // namespace kelvaro
