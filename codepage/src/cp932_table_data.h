// The code page 932 table as the build generates it. Codes are numbered in
// code order by slot: a single-byte code is its own slot; a double-byte code
// with lead byte 81..9F or E0..FC and trail byte 40..7E or 80..FC is slot
// 256 + lead index * 188 + trail index. The data is a sequence of numbers of
// seven bits a byte, low bits first, the high bit set on every byte but a
// number's last:
//   - the count of shared codes, then for each a character and its code:
//     the characters whose code a smaller character also has;
//   - then, to the end, tokens over the slots in order, starting before slot
//     0 and after character -1. A token t stands for n = t / 3 + 1:
//       t % 3 == 0: the next n slots hold the next n characters in turn;
//       t % 3 == 1: the next n slots hold the characters the n numbers that
//                   follow give, each as its distance from the character
//                   after the previous one, folded to be positive (2d for
//                   d >= 0, -2d - 1 for d < 0);
//       t % 3 == 2: the next n slots have no character.
#pragma once

#include <cstddef>

namespace kelvaro::cp932_table {

extern const unsigned char kData[];
extern const std::size_t kDataSize;
// How many characters have a code, to check the data against.
extern const std::size_t kEntries;

inline constexpr unsigned kSlotsPerLead = 188;

// The code of a slot, or 0 for a slot past the code page.
constexpr unsigned SlotCode(unsigned slot) {
    if (slot < 0x100)
        return slot;
    const unsigned lead = (slot - 0x100) / kSlotsPerLead;
    const unsigned trail = (slot - 0x100) % kSlotsPerLead;
    if (lead >= 31 + 29)
        return 0;
    return (lead < 31 ? 0x81 + lead : 0xE0 + lead - 31) << 8 | (trail < 0x3F ? 0x40 + trail : 0x41 + trail);
}

}  // namespace kelvaro::cp932_table
