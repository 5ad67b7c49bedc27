// ShownText for Windows, where a program's text is UTF-8 (kelvaro-cli takes
// its command line as UTF-16 and passes it on as UTF-8): kept as UTF-8 when
// standard error goes to a pipe or a file, or to a console that shows UTF-8
// (code page 65001); every byte past ASCII escaped on a console in any other
// code page, which would show UTF-8 as other characters.
#include <windows.h>

#include "shown_text.h"

namespace kelvaro {

std::string ShownText(std::string_view text) {
    DWORD mode = 0;
    const bool console = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
    return ShownText(text, !console || GetConsoleOutputCP() == CP_UTF8);
}

}  // namespace kelvaro
