// Reading one keyword's line of a pipe or a file, the same on every system:
// only how a byte is read differs (keyword_input.cpp, keyword_input_windows.cpp).
#pragma once

#include "field_input.h"
#include "secret.h"

namespace kelvaro::cli {

// How reading a keyword's line ended, whatever it was read from.
enum class LineEnd { kLine, kEndOfInput, kTooLong, kError, kSignal, kContinued, kCut, kCrAlone };

// Reads the next byte of `fd` into `c`: 1, or 0 at the end of input, or -1
// with `error` set (an errno value) when it cannot be read.
using ByteReader = int (*)(int fd, char& c, int& error);

// Reads one line, one byte at a time so that nothing after it is consumed,
// the line end (LF, or CR LF) taken off; stops at the first byte that
// settles the answer: past the line's capacity (kTooLong), a NUL or a
// sequence `input`'s encoding does not have (kCut: the line as read, which
// the field refuses), or a CR that no LF follows (kCrAlone). Nothing is left
// for anyone else to read here, so the rest of such a line is not read.
LineEnd ReadPipedLine(int fd, ByteReader readByte, SecretLine& line, FieldInput& input, int& readError);

}  // namespace kelvaro::cli
