// Overwriting secrets (keywords, lengths, passwords) before their memory is
// given back, so that they linger neither in freed memory nor in a core file.
// Shared by the fronts. A wipe is one memset, at its speed, behind a compiler
// barrier; inline, since the engine wipes a few short strings per password
// and a call would cost more than the stores.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace kelvaro {

// Tells the compiler the bytes at `data` may be read after this point, so
// that no store before it is dropped as dead, even when the memory is freed
// right after. Costs no instruction.
inline void KeepStores(const void* data) { __asm__ __volatile__("" : : "r"(data) : "memory"); }

// Zeros `size` bytes at `data`, in a way the compiler may not leave out.
inline void WipeBytes(void* data, std::size_t size) {
    std::memset(data, 0, size);
    KeepStores(data);
}

// Zeros the whole of a string's buffer (past its size too, where an earlier,
// longer content or a moved-from short text may remain) and empties it. The
// standard library's string keeps capacity() writable bytes at data(), and
// one more for the final zero.
inline void Wipe(std::string& text) {
    WipeBytes(text.data(), text.capacity());
    text.clear();
}

// A std::string wiped when it goes out of scope.
class SecretString {
public:
    SecretString() = default;
    // Takes `text`'s bytes into a buffer of its own, past the short string's
    // room (a short string that grows leaves part of itself in place), and
    // wipes `text`: moving a short string leaves its bytes behind.
    explicit SecretString(std::string& text) {
        text_.reserve(text.size() < 32 ? 32 : text.size());
        text_.assign(text);
        Wipe(text);
    }
    explicit SecretString(std::string&& text) : SecretString(text) {}
    ~SecretString() { Wipe(text_); }
    SecretString(const SecretString&) = delete;
    SecretString& operator=(const SecretString&) = delete;

    std::string& get() { return text_; }
    const std::string& get() const { return text_; }
    std::string_view view() const { return text_; }

private:
    std::string text_;
};

}  // namespace kelvaro
