#include "secret.h"

#include <string.h>  // explicit_bzero

namespace kelvaro::cli {

void Wipe(std::string& text) {
    // Bytes past the size may still hold an earlier, longer content.
    text.resize(text.capacity());
    explicit_bzero(text.data(), text.size());
    text.clear();
}

SecretLine::SecretLine() : bytes_(new char[kCapacity]) {}

SecretLine::~SecretLine() { Wipe(); }

bool SecretLine::Append(char c) {
    if (size_ == kCapacity)
        return false;
    bytes_[size_++] = c;
    return true;
}

void SecretLine::Wipe() {
    explicit_bzero(bytes_.get(), kCapacity);
    size_ = 0;
}

}  // namespace kelvaro::cli
