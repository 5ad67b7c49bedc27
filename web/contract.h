// What the module (exports.cpp) and its loader (engine.js) agree on: field
// numbers, where the loader reads an action's result, the flags and the
// reasons a field stops. assemble.py turns every `constexpr int` line below
// into the loader's KELVARO_CONTRACT, and exports.cpp checks its structures
// against them, so a change on either side fails the build or reaches both.
// Keep each value a plain number: assemble.py reads them as text.
#pragma once

namespace kelvaro::web {

// The fields, as the loader numbers them.
constexpr int kKeyword1 = 0;
constexpr int kKeyword2 = 1;
constexpr int kLength = 2;
constexpr int kImagePwd = 3;
constexpr int kRandomPwd = 4;

// A field slot's room: any field the engine reads fits.
constexpr int kSlotBytes = 32;

// struct Output: byte offsets and sizes.
constexpr int kOutPasswordSize = 0;
constexpr int kOutKeyword2Size = 1;
constexpr int kOutLengthSize = 2;
constexpr int kOutFlags = 3;
constexpr int kOutPassword = 4;
constexpr int kOutPasswordBytes = 16;
constexpr int kOutKeyword2 = 20;
constexpr int kOutKeyword2Bytes = 32;
constexpr int kOutLength = 52;
constexpr int kOutLengthBytes = 8;

// Output flags.
constexpr int kFlagDigits = 1;        // the digits box is ticked
constexpr int kFlagKeyword2Kept = 2;  // Keyword2 keeps its text

// A fit comes back packed: units << kFitShift | why it stops.
constexpr int kFitShift = 3;
constexpr int kStopNone = 0;
constexpr int kStopLineBreak = 1;
constexpr int kStopNul = 2;
constexpr int kStopNoCode = 3;
constexpr int kStopTooLong = 4;

// After every call the module zeroes this many bytes of stack below the
// export's frame, the most any export's work uses with room to spare (the
// deepest measured is about 500), and checks the band below them: a band
// that is not all zeros means a call went deeper, and the whole stack is
// zeroed. tests/web/stack-check.mjs fails when a call reaches past them.
constexpr int kWorkStackBytes = 2048;
constexpr int kStackGuardBytes = 256;

}  // namespace kelvaro::web
