#include "kelvaro/wipe.h"

namespace kelvaro {

void WipeBytes(void* data, std::size_t size) {
    // Stores through a volatile pointer are observable behaviour: they stay
    // even when the memory is freed right after.
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}

void Wipe(std::string& text) {
    text.resize(text.capacity());
    WipeBytes(text.data(), text.size());
    text.clear();
}

}  // namespace kelvaro
