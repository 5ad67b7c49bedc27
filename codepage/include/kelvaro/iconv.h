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

    // Converts all of `in` from the initial state into the `size` bytes at
    // `out`, flushing the final state, without allocating. Returns the
    // bytes written, or 0 when some input has no equivalent, ends in the
    // middle of a character, or the result does not fit.
    std::size_t ConvertInto(std::string_view& in, char* out, std::size_t size) noexcept;

    // Converts as much of `in` as converts and fits at `out` (`size` bytes
    // there), from the initial state and without flushing: for encodings
    // without shift states, a long text in pieces. Advances `in` past what
    // was converted and `out` and `size` past what was written.
    enum class Piece { kDone, kFull, kNoCode, kCutShort, kReplaced };
    Piece ConvertPiece(std::string_view& in, char*& out, std::size_t& size) noexcept;

    // Overwrites what the C library keeps of the texts converted so far
    // (its buffers between the steps of a conversion hold them until the
    // descriptor is closed, and then are freed as they are): converts as
    // many NUL bytes, in one call, as the longest input since the last
    // scrub. For keywords.
    void Scrub() noexcept;

private:
    iconv_t cd_;
    std::size_t dirty_ = 0;  // the longest input converted since the last scrub
};

}  // namespace kelvaro
