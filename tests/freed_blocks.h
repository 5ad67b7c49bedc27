// The memory tests' own operator new and delete (freed_blocks.cpp, linked
// into them): every block their C++ code frees is looked into for the texts
// a test watches for, before the allocator writes its own pointers over the
// block's start, where a keyword left in a freed buffer would be gone by the
// time the memory is searched as bytes. The texts are kept masked (each byte
// XOR the test's mask), so that the watch never finds its own copy of them.
#pragma once

#include <cstddef>
#include <vector>

namespace kelvaro::testing {

// Watches for one more masked text: at most 8, of at most 64 bytes each.
void WatchFreedBlocks(unsigned char mask, const std::vector<unsigned char>& masked);

// How many freed blocks held one of the watched texts.
int FreedBlocksHoldingWatched();

// Watches for nothing again, and forgets what was found.
void ForgetFreedBlockWatch();

}  // namespace kelvaro::testing
