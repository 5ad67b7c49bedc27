// `kelvaro-cli image`: the image password from keywords read in, made by the
// engine exactly as the window's Generate makes it.
#pragma once

#include "arguments.h"

namespace kelvaro::cli {

// Returns the exit status: 0 with the password on standard output, 1 after a
// message on standard error.
int RunImage(const Arguments& arguments);

}  // namespace kelvaro::cli
