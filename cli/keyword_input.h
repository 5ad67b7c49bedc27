// Reading Keyword1 and Keyword2, which are never command-line arguments (they
// would show in the process list and in the shell's history).
#pragma once

#include <string>

#include "field_input.h"
#include "secret.h"

namespace kelvaro::cli {

struct Keywords {
    SecretLine keyword1;
    SecretLine keyword2;
};

enum class ReadStatus { kRead, kFailed };

// When standard input is a terminal, asks for each keyword on the terminal
// itself (/dev/tty), read as a line without echo; see ReadFromTerminal.
// Otherwise reads the first two lines of standard input, see ReadLines. On
// kFailed, `error` holds one line saying why.
ReadStatus ReadKeywords(Keywords& keywords, FieldInput& input, std::string& error);

// The first two lines of `fd`, each ending in LF or CR LF, and nothing
// after them, one byte at a time (a non-blocking `fd` is waited on). A line
// is refused, and nothing more read, at the first byte that settles it:
// the one past SecretLine::kCapacity, a NUL, the end of a sequence that is
// not valid in the locale's encoding (`input` says which and gives the
// field's message), or a CR with no LF after it. A Keyword1 its field
// refuses ends the reading there: Keyword2 is not read.
ReadStatus ReadLines(int fd, Keywords& keywords, FieldInput& input, std::string& error);

// Asks for both keywords on the terminal `tty`, the way readpassphrase(3)
// does, but refusing an over-long line rather than cutting it:
// - the reading mode is set whole (canonical, CR read as a line end, no
//   echo) with TCSAFLUSH, so text typed before the prompt is dropped, and
//   the terminal is put back with TCSAFLUSH, so nothing typed is left for
//   the shell; a terminal whose settings cannot be read or set is refused,
//   never read with echo on;
// - every signal that would end the program is caught, the terminal put
//   back, and the signal raised again with its usual effect; the fault
//   signals (SIGSEGV and the like) put the terminal back in their handler;
// - a stop (Ctrl+Z, or SIGTTOU/SIGTTIN for a job started in the
//   background) puts the terminal back and stops; when continued, the mode
//   is set again and the same keyword is asked for again.
// - the line is read as typed: settings that would change it (extproc,
//   iuclc, a special character such as eof or erase set to a character a
//   keyword may hold, no iutf8 in a UTF-8 locale) are set for the reading,
//   and a terminal that keeps one is refused, naming it;
// - with `input`, a Keyword1 its field refuses ends the reading before
//   Keyword2 is asked for.
// Only SIGKILL (and SIGSTOP, which the next continue undoes) cannot be caught.
ReadStatus ReadFromTerminal(int tty, Keywords& keywords, std::string& error, FieldInput* input = nullptr);

}  // namespace kelvaro::cli
