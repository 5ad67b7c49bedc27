// The checks of the fuzz targets: a failed one prints its condition and the
// input under test, then aborts so that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kelvaro::fuzz {

inline std::string_view g_input;  // the input under test; set it before checking

inline void PrintEscaped(std::string_view text) {
    std::fputc('"', stderr);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            std::fputc(c, stderr);
        } else {
            std::fprintf(stderr, "\\x%02X", c);
        }
    }
    std::fputc('"', stderr);
}

[[noreturn]] inline void Fail(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "\nCHECK failed at %s:%d: %s\ninput: ", file, line, condition);
    PrintEscaped(g_input);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace kelvaro::fuzz

#define CHECK(condition)                                           \
    do {                                                           \
        if (!(condition))                                          \
            ::kelvaro::fuzz::Fail(__FILE__, __LINE__, #condition); \
    } while (false)

// Compares two values and shows both through `describe` (a value -> std::string).
#define CHECK_EQUAL(actual, expected, describe)                                                          \
    do {                                                                                                 \
        const auto a_ = (actual);                                                                        \
        const decltype(a_) e_ = (expected);                                                              \
        if (!(a_ == e_)) {                                                                               \
            std::fprintf(stderr, "\ngot %s, expected %s\n", describe(a_).c_str(), describe(e_).c_str()); \
            ::kelvaro::fuzz::Fail(__FILE__, __LINE__, #actual " == " #expected);                         \
        }                                                                                                \
    } while (false)
