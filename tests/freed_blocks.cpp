#include "freed_blocks.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

namespace kelvaro::testing {
namespace {

// Filled before the work it watches starts; read by every operator delete,
// on whichever thread.
struct Watch {
    static constexpr std::size_t kMax = 8;
    static constexpr std::size_t kLongest = 64;
    std::array<std::array<unsigned char, kLongest>, kMax> masked{};
    std::array<std::size_t, kMax> sizes{};
    std::array<unsigned char, kMax> masks{};
    std::atomic<std::size_t> count{0};
    std::atomic<int> found{0};
};
Watch watch;

bool HoldsWatched(const void* block, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t n = 0; n < watch.count.load(); ++n) {
        const std::size_t length = watch.sizes[n];
        for (std::size_t i = 0; i + length <= size; ++i) {
            std::size_t j = 0;
            while (j < length && (bytes[i + j] ^ watch.masks[n]) == watch.masked[n][j])
                ++j;
            if (j == length)
                return true;
        }
    }
    return false;
}

}  // namespace

void WatchFreedBlocks(unsigned char mask, const std::vector<unsigned char>& masked) {
    const std::size_t n = watch.count.load();
    if (n == Watch::kMax || masked.empty() || masked.size() > Watch::kLongest)
        std::abort();
    std::copy(masked.begin(), masked.end(), watch.masked[n].begin());
    watch.sizes[n] = masked.size();
    watch.masks[n] = mask;
    watch.count = n + 1;
}

int FreedBlocksHoldingWatched() { return watch.found.load(); }

void ForgetFreedBlockWatch() {
    watch.count = 0;
    watch.found = 0;
}

}  // namespace kelvaro::testing

void* operator new(std::size_t size) {
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept {
    if (!block)
        return;
    if (kelvaro::testing::HoldsWatched(block, malloc_usable_size(block)))
        ++kelvaro::testing::watch.found;
    std::free(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
