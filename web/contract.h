// What the module (exports.cpp) and its loader (engine.js) agree on beside
// the field table (kelvaro/field_table.h, the fields' numbers and the reasons
// a field stops): where the loader reads an action's result and the flags. assemble.py turns every `constexpr int` line
// below into the loader's KELVARO_CONTRACT, and exports.cpp checks its structures against them, so a change on either
// side fails the build or reaches both. Keep each value a plain number: assemble.py reads them as text.
#pragma once

namespace kelvaro::web {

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

// What an insertion or an edit left out, as 32-bit words of struct Report:
// what to do with an edit (an EditOutcome::Action), the units of its text
// (written to the text buffer), the caret, every reason (1 << a Refusal),
// whether more than one character came and something was kept or more
// than one left out, and up to kReportNamed characters without a code
// (each as its first unit << 16 | its second, or 0).
constexpr int kReportAction = 0;
constexpr int kReportUnits = 1;
constexpr int kReportCaret = 2;
constexpr int kReportReasons = 3;
constexpr int kReportSome = 4;
constexpr int kReportNamedCount = 5;
constexpr int kReportNamed = 6;
constexpr int kReportNamedRoom = 4;

// A fit comes back packed: units << kFitShift | why it stops (a Refusal,
// whose names the loader has from the field table, KELVARO_FIELDS).
constexpr int kFitShift = 3;

// After every call the module zeroes this many bytes of stack below the
// export's frame, the most any export's work uses with room to spare (the
// deepest measured is about 500), and checks the band below them: a band
// that is not all zeros means a call went deeper, and the whole stack is
// zeroed. tests/web/stack-check.mjs fails when a call reaches past them.
constexpr int kWorkStackBytes = 2048;
constexpr int kStackGuardBytes = 256;

}  // namespace kelvaro::web
