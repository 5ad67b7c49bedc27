// Buffers for keywords and passwords, which are secrets: wiped when done with,
// so that they linger neither in freed memory nor in a later core file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kelvaro::cli {

// Overwrites the whole of a string's buffer with zeros and empties it.
void Wipe(std::string& text);

// A line of bytes with a fixed capacity, so that growing never leaves a copy
// behind; wiped on destruction.
class SecretLine {
public:
    static constexpr std::size_t kCapacity = 1024;

    SecretLine();
    ~SecretLine();
    SecretLine(const SecretLine&) = delete;
    SecretLine& operator=(const SecretLine&) = delete;

    // False, and nothing kept, when the line is full.
    bool Append(char c);
    void DropLast() { --size_; }
    void Wipe();

    std::string_view view() const { return {bytes_.get(), size_}; }
    bool empty() const { return size_ == 0; }
    char back() const { return bytes_[size_ - 1]; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
};

// A std::string that is wiped when it goes out of scope.
class SecretString {
public:
    SecretString() = default;
    // Takes `text`'s bytes into a buffer of its own, past the short string's
    // room, and wipes `text`: moving a short string leaves its bytes behind.
    explicit SecretString(std::string& text) {
        text_.reserve(text.size() < 32 ? 32 : text.size());
        text_.assign(text);
        kelvaro::cli::Wipe(text);
    }
    ~SecretString() { kelvaro::cli::Wipe(text_); }
    SecretString(const SecretString&) = delete;
    SecretString& operator=(const SecretString&) = delete;

    std::string& get() { return text_; }
    std::string_view view() const { return text_; }

private:
    std::string text_;
};

}  // namespace kelvaro::cli
