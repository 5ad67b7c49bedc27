// What the module (exports.cpp) and its loader (engine.js) agree on beside
// the field table (kelvaro/field_table.h, the fields' numbers and the reasons
// a field stops): where the loader reads an action's result and the flags.
// The constants are one list, KELVARO_WEB_CONTRACT: this header defines each
// X(name, value) as kelvaro::web::name, and tools/page_constants_json.cpp
// writes the whole list as contract.json, which assemble.py turns into the
// loader's KELVARO_CONTRACT. exports.cpp checks its structures against them,
// so a change on either side fails the build or reaches both. Add a constant
// to the list, never beside it: there it would not reach the loader.
#pragma once

// (Comments in the list are /* */: a // comment would swallow the next line.)
#define KELVARO_WEB_CONTRACT(X)                                                                               \
    /* A field slot's room: any field the engine reads fits. */                                               \
    X(kSlotBytes, 32)                                                                                         \
                                                                                                              \
    /* struct Output: byte offsets and sizes. */                                                              \
    X(kOutPasswordSize, 0)                                                                                    \
    X(kOutKeyword2Size, 1)                                                                                    \
    X(kOutLengthSize, 2)                                                                                      \
    X(kOutFlags, 3)                                                                                           \
    X(kOutPassword, 4)                                                                                        \
    X(kOutPasswordBytes, 16)                                                                                  \
    X(kOutKeyword2, 20)                                                                                       \
    X(kOutKeyword2Bytes, 32)                                                                                  \
    X(kOutLength, 52)                                                                                         \
    X(kOutLengthBytes, 8)                                                                                     \
                                                                                                              \
    /* Output flags. */                                                                                       \
    X(kFlagDigits, 1)       /* the digits box is ticked */                                                    \
    X(kFlagKeyword2Kept, 2) /* Keyword2 keeps its text */                                                     \
                                                                                                              \
    /* What an insertion or an edit left out, as 32-bit words of struct Report: what to do with an edit (an   \
       EditOutcome::Action), the units of its text (written to the text buffer), the caret, every reason (1   \
       << a Refusal), whether more than one character came and something was kept or more than one left out,  \
       and up to kReportNamed characters without a code (each as its first unit << 16 | its second, or 0). */ \
    X(kReportAction, 0)                                                                                       \
    X(kReportUnits, 1)                                                                                        \
    X(kReportCaret, 2)                                                                                        \
    X(kReportReasons, 3)                                                                                      \
    X(kReportSome, 4)                                                                                         \
    X(kReportNamedCount, 5)                                                                                   \
    X(kReportNamed, 6)                                                                                        \
    X(kReportNamedRoom, 4)                                                                                    \
                                                                                                              \
    /* A fit comes back packed: units << kFitShift | why it stops (a Refusal, whose names the loader has from \
       the field table, KELVARO_FIELDS). */                                                                   \
    X(kFitShift, 3)                                                                                           \
                                                                                                              \
    /* After every call the module zeroes this many bytes of stack below the export's frame, the most any     \
       export's work uses with room to spare (the deepest measured is about 500), and checks the band below   \
       them: a band that is not all zeros means a call went deeper, and the whole stack is zeroed.            \
       tests/web/stack-check.mjs fails when a call reaches past them. */                                      \
    X(kWorkStackBytes, 2048)                                                                                  \
    X(kStackGuardBytes, 256)

namespace kelvaro::web {

#define KELVARO_WEB_CONSTANT(name, value) inline constexpr int name = value;
KELVARO_WEB_CONTRACT(KELVARO_WEB_CONSTANT)
#undef KELVARO_WEB_CONSTANT

}  // namespace kelvaro::web
