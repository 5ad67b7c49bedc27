// A conversion between two encodings through the C library's iconv.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace kelvaro {

// An iconv conversion descriptor, closed on destruction.
class Iconv {
public:
    enum class Result { kDone, kNoCode, kCutShort };

    // Throws std::runtime_error when the C library cannot convert between
    // the two encodings.
    Iconv(const char* to, const char* from);
    ~Iconv();
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts `in` from the initial state, appending to `out`, and flushes
    // the final state. Stops at the first input that has no equivalent
    // (kNoCode) or ends in the middle of a character (kCutShort), leaving
    // `in` at that point and `out` with what was converted before it.
    Result Convert(std::string_view& in, std::string& out);

private:
    iconv_t cd_;
};

}  // namespace kelvaro
