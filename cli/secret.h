// kelvaro-cli's buffer for a line typed at the terminal, on the engine's
// wiping (kelvaro/wipe.h), which the rest of kelvaro-cli uses directly.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "kelvaro/wipe.h"

namespace kelvaro::cli {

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

using kelvaro::SecretString;

}  // namespace kelvaro::cli
