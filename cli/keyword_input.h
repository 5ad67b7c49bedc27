// Reading Keyword1 and Keyword2, which are never command-line arguments (they
// would show in the process list and in the shell's history).
#pragma once

#include <string>

#include "secret.h"

namespace kelvaro::cli {

struct Keywords {
    SecretLine keyword1;
    SecretLine keyword2;
};

enum class ReadStatus { kRead, kFailed };

// When standard input is a terminal, asks for each keyword on the terminal
// itself (/dev/tty) with echo off, and puts the terminal back as it was on
// every way out: a line read, end of input, an error, or a signal such as
// Ctrl+C, after which the signal takes its usual effect (a stop, Ctrl+Z,
// asks for the keyword again after the continue). Otherwise reads the first two lines of
// standard input, ending in LF or CR LF, and nothing after them. On kFailed,
// `error` holds one line saying why.
ReadStatus ReadKeywords(Keywords& keywords, std::string& error);

}  // namespace kelvaro::cli
