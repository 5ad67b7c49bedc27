#include "secret.h"

namespace kelvaro::cli {

SecretLine::SecretLine() : bytes_(new char[kCapacity]) {}

SecretLine::~SecretLine() { Wipe(); }

bool SecretLine::Append(char c) {
    if (size_ == kCapacity)
        return false;
    bytes_[size_++] = c;
    return true;
}

void SecretLine::Wipe() {
    WipeBytes(bytes_.get(), kCapacity);
    size_ = 0;
}

}  // namespace kelvaro::cli
