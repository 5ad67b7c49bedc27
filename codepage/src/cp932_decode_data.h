// Code page 932 decoding as the build generates it (make_cp932_table
// --decode) from the C library's CP932, for builds without it that turn codes
// back into text (Windows): each single byte's character, and each double-byte
// code's, by the slot numbering of cp932_table_data.h less its 256 single
// bytes. kNone marks a byte that is no character alone, or a pair that is no
// code.
#pragma once

#include <cstddef>

namespace kelvaro::cp932_decode {

inline constexpr char16_t kNone = 0xFFFD;
inline constexpr std::size_t kDoubleSlots = (31 + 29) * 188;

extern const char16_t kSingle[256];
extern const char16_t kDouble[kDoubleSlots];

// The slot of a lead and trail byte pair, or -1 when they cannot form a code.
constexpr int DoubleSlot(unsigned lead, unsigned trail) {
    int row;
    if (lead >= 0x81 && lead <= 0x9F)
        row = static_cast<int>(lead - 0x81);
    else if (lead >= 0xE0 && lead <= 0xFC)
        row = static_cast<int>(lead - 0xE0 + 31);
    else
        return -1;
    int column;
    if (trail >= 0x40 && trail <= 0x7E)
        column = static_cast<int>(trail - 0x40);
    else if (trail >= 0x80 && trail <= 0xFC)
        column = static_cast<int>(trail - 0x41);
    else
        return -1;
    return row * 188 + column;
}

}  // namespace kelvaro::cp932_decode
