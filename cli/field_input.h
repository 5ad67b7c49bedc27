// Text typed in the locale's encoding, turned into the code page 932 bytes a
// field of the window would hold, or refused with the reason the field could
// not hold it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kelvaro/cp932.h"
#include "kelvaro/iconv.h"

namespace kelvaro::cli {

// One of the window's fields as the command line fills it.
struct Field {
    const char* name;  // as messages name it: "Keyword1"
    int maxBytes;      // the field's limit in code page 932 bytes
    bool secret;       // never quoted whole in a message
};

inline constexpr Field kKeyword1{"Keyword1", 32, true};
inline constexpr Field kKeyword2{"Keyword2", 8, true};
inline constexpr Field kLength{"the length text", 2, false};

class FieldInput {
public:
    // Reads the locale's character encoding (LC_CTYPE, set with setlocale
    // before). The C locale's ASCII counts as UTF-8, of which it is a part,
    // so that UTF-8 piped in under the C locale still reads.
    FieldInput();

    // The code page 932 bytes of `text`, or nullopt with `error` set to one
    // line saying why the field could not hold it: not valid in the locale's
    // encoding, a NUL or a line break, a character code page 932 lacks
    // (named by its code point), or more bytes than the field holds.
    // `error` never repeats a secret field's text.
    std::optional<std::string> ToFieldBytes(std::string_view text, const Field& field, std::string& error);

private:
    std::optional<std::string> ToUtf8(std::string_view text, const Field& field, std::string& error);

    std::string codeset_;
    bool utf8_;
    Utf8Cp932Encoder toCodePage_;
};

}  // namespace kelvaro::cli
