// kelvaro-cli's command line.
#pragma once

#include <string>

#include "kelvaro/field_table.h"

namespace kelvaro::cli {

struct Arguments {
    enum class Action { kImage, kHelp, kVersion, kUsageError };
    Action action = Action::kUsageError;
    // The image password's settings, as the window's check boxes and length field.
    bool upper = true;
    bool lower = true;
    bool digits = true;
    std::string lengthText{kDefaultLengthText};  // the argument's bytes as given, in the locale's encoding
    std::string usageError;                      // for kUsageError: what is wrong, one line
    // Windows only (--input-encoding): the encoding of keywords piped in.
    std::string inputEncoding = "UTF-8";
};

Arguments ParseArguments(int argc, const char* const* argv);

// Each made at its first use, not at every start.
const char* Usage();    // the synopsis, for usage errors
const char* Help();     // the whole --help text
const char* Version();  // the --version text

}  // namespace kelvaro::cli
