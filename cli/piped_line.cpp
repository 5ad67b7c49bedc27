#include "piped_line.h"

#include <cstddef>

#include "kelvaro/wipe.h"

namespace kelvaro::cli {

LineEnd ReadPipedLine(int fd, ByteReader readByte, SecretLine& line, FieldInput& input, int& readError) {
    line.Wipe();
    std::size_t checked = 0;
    bool afterCr = false;
    // The byte read is the keyword's too.
    char c = 0;
    const struct Wiper {
        char& byte;
        ~Wiper() { kelvaro::WipeBytes(&byte, sizeof byte); }
    } wiper{c};
    for (;;) {
        const int n = readByte(fd, c, readError);
        if (n < 0)
            return LineEnd::kError;
        if (n == 0)
            return afterCr ? LineEnd::kCrAlone : LineEnd::kEndOfInput;
        if (c == '\n') {
            if (afterCr)
                line.DropLast();
            return LineEnd::kLine;
        }
        if (afterCr)
            return LineEnd::kCrAlone;
        if (!line.Append(c))
            return LineEnd::kTooLong;
        afterCr = c == '\r';
        if (c == '\0' || input.HasInvalidSequence(line.view(), checked))
            return LineEnd::kCut;
    }
}

}  // namespace kelvaro::cli
