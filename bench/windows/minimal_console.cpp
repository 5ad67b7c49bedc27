// The floor kelvaro-cli.exe is measured against under Wine: a console
// program built the same way (static, mingw-w64) that reads two lines from
// standard input and writes one (in binary mode, as kelvaro-cli.exe does),
// and does nothing else.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

int main() {
    _setmode(1, _O_BINARY);  // LF as kelvaro-cli.exe writes it
    char line[256];
    for (int i = 0; i < 2; ++i)
        if (!std::fgets(line, sizeof line, stdin))
            return 1;
    std::fputs("OCaWkicy\n", stdout);
    return 0;
}
