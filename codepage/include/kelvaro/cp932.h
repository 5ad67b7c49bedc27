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

    // The codes of the longest start of `text` whose characters all have
    // one and fit in the `size` bytes at `out`, in one conversion: removes
    // that start from `text` and returns the bytes written. It stops before
    // a surrogate. Each UTF-16 unit taken is one character of 1 or 2 bytes.
    std::size_t EncodeRun(std::u16string_view& text, char* out, std::size_t size) noexcept
#ifdef KELVARO_CP932_TABLE
    {
        std::size_t written = 0;
        std::size_t units = 0;
        for (; units < text.size(); ++units) {
            char code[2];
            const std::size_t n = EncodeChar(text[units], code);
            if (n == 0 || n > size - written)
                break;
            for (std::size_t i = 0; i < n; ++i)
                out[written++] = code[i];
        }
        text.remove_prefix(units);
        return written;
    }
#else
        ;
#endif

    // Overwrites what the C library keeps of the texts encoded (see
    // Iconv::Scrub); the table keeps nothing.
    void Scrub() noexcept
#ifdef KELVARO_CP932_TABLE
    {
    }
#else
    {
        iconv_.Scrub();
    }
#endif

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
    void Scrub() noexcept { iconv_.Scrub(); }

private:
    Iconv iconv_;
};

// The UTF-16 text code page 932 `bytes` stand for; a byte that starts no valid
// code becomes U+FFFD.
std::u16string Cp932ToUtf16(std::string_view bytes);
#endif

}  // namespace kelvaro
