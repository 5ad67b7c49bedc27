// Text as code page 932 (Shift-JIS, Windows-31J) bytes, the form in which the
// engine reads Keyword1, and back. Characters the code page shares one code
// for all convert: "〜" and "～" both give 81 60, "¥" gives 5C.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#ifndef KELVARO_CP932_TABLE
#include "kelvaro/iconv.h"
#endif

namespace kelvaro {

// Encoders to code page 932 that keep one iconv descriptor for many texts.
// Each returns nullopt when a character has no code there (for instance "é",
// anything outside the BMP).

// From UTF-16 in the machine's byte order; a lone surrogate has no code either.
// Where the C library has no CP932 (WebAssembly), a table generated from
// this same conversion at build time stands in for iconv.
class Utf16Cp932Encoder {
public:
    Utf16Cp932Encoder();
    std::optional<std::string> Encode(std::u16string_view text);

    // The code of one BMP character, written to out[0] (and out[1] for a
    // double-byte code): returns 1 or 2, or 0 when it has none. Code page 932
    // keeps no state between characters, so a text's code is its
    // characters' codes in turn.
    std::size_t EncodeChar(char16_t c, char out[2]);

private:
#ifndef KELVARO_CP932_TABLE
    Iconv iconv_;
#endif
};

#ifndef KELVARO_CP932_TABLE
// From UTF-8; text that is no valid UTF-8 gives nullopt too.
class Utf8Cp932Encoder {
public:
    Utf8Cp932Encoder();
    std::optional<std::string> Encode(std::string_view text);

private:
    Iconv iconv_;
};

// The UTF-16 text code page 932 `bytes` stand for; a byte that starts no valid
// code becomes U+FFFD.
std::u16string Cp932ToUtf16(std::string_view bytes);
#endif

}  // namespace kelvaro
