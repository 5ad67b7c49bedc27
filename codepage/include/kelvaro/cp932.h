// Text as code page 932 (Shift-JIS, Windows-31J) bytes, the form in which the
// engine reads Keyword1, and back. Characters the code page shares one code
// for all convert: "〜" and "～" both give 81 60, "¥" gives 5C.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

// Encoders to code page 932. Each returns nullopt when a character has no
// code there (for instance "é", anything outside the BMP).
//
// Two libraries implement this one interface: kelvaro_codepage converts with
// the C library's iconv (one descriptor kept for many texts), and
// kelvaro_codepage_table, for where the C library has no CP932 (WebAssembly),
// looks codes up in a table generated from that same conversion at build time.

// From UTF-16 in the machine's byte order; a lone surrogate has no code either.
class Utf16Cp932Encoder {
public:
    // Opens the converter: throws std::runtime_error when the C library has
    // no code page 932.
    Utf16Cp932Encoder();
    // Opens nothing yet, for a program that may never meet a character
    // other than ASCII (its own code): Open() before the first encoding.
    struct OpenLater {};
    explicit Utf16Cp932Encoder(OpenLater);
    ~Utf16Cp932Encoder();
    Utf16Cp932Encoder(const Utf16Cp932Encoder&) = delete;
    Utf16Cp932Encoder& operator=(const Utf16Cp932Encoder&) = delete;

    // Opens the converter if it is not open yet, throwing as the
    // constructor does. The members below open it themselves, but EncodeRun
    // cannot throw: opened later, Open() comes before it.
    void Open();
    bool IsOpen() const;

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
    std::size_t EncodeRun(std::u16string_view& text, char* out, std::size_t size) noexcept;

    // Overwrites what the C library keeps of the texts encoded (see
    // Iconv::Scrub); the table keeps nothing. Any time, open or not.
    void Scrub() noexcept;

private:
    // What the implementation keeps between calls (the iconv descriptor;
    // none before Open).
    struct State;
    std::unique_ptr<State> state_;
};

// The rest converts through iconv only (kelvaro_codepage).

// From UTF-8; text that is no valid UTF-8 gives nullopt too.
class Utf8Cp932Encoder {
public:
    Utf8Cp932Encoder();
    ~Utf8Cp932Encoder();
    Utf8Cp932Encoder(const Utf8Cp932Encoder&) = delete;
    Utf8Cp932Encoder& operator=(const Utf8Cp932Encoder&) = delete;

    std::optional<std::string> Encode(std::string_view text);
    // Overwrites what the C library keeps of the texts encoded.
    void Scrub() noexcept;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The UTF-16 text code page 932 `bytes` stand for; a byte that starts no valid
// code becomes U+FFFD.
std::u16string Cp932ToUtf16(std::string_view bytes);

}  // namespace kelvaro
