// Overwriting secrets (keywords, lengths, passwords) before their memory is
// given back, so that they linger neither in freed memory nor in a core file.
// Shared by the fronts; written without a C library call so that every build
// of the engine (the web page's too) has it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvaro {

// Zeros `size` bytes at `data`, in a way the compiler may not leave out.
void WipeBytes(void* data, std::size_t size);

// Zeros the whole of a string's buffer (past its size too, where an earlier,
// longer content or a moved-from short text may remain) and empties it.
void Wipe(std::string& text);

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
