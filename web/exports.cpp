// The engine and the field rules as plain functions for the web page's
// loader (engine.js). Texts come in as UTF-16 units in a buffer of the
// module's memory; the field rules turn them into code page 932 bytes here,
// exactly as the window and kelvaro-cli do, and the engine works on those.
//
// Between calls the module's memory holds nothing of what a user typed or
// got: every export runs its work in a frame of its own and then zeroes the
// stack below it, the strings it was handed back are zeroed, and the loader
// calls kelvaro_wipe once it has read a result.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <emscripten/stack.h>

#include "contract.h"
#include "kelvaro/composer.h"
#include "kelvaro/field_rules.h"
#include "kelvaro/image_pwd.h"
#include "kelvaro/pwd_random.h"
#include "kelvaro/settings.h"

namespace {

using namespace kelvaro;

namespace abi = kelvaro::web;

// The field's limit; a number that is no field has none.
std::size_t MaxBytes(int field) {
    return field >= 0 && static_cast<std::size_t>(field) < kFieldTable.size()
               ? kFieldTable[static_cast<std::size_t>(field)].maxBytes
               : kNoByteLimit;
}

// The fields the loader sets, which the engine reads.
constexpr int kKeyword1 = static_cast<int>(FieldId::kKeyword1);
constexpr int kKeyword2 = static_cast<int>(FieldId::kKeyword2);
constexpr int kLength = static_cast<int>(FieldId::kLength);

// A field's bytes as the engine reads them.
struct FieldSlot {
    std::uint8_t size;
    char bytes[abi::kSlotBytes];
};

// What an action writes back, at the places the loader reads.
struct Output {
    std::uint8_t passwordSize;
    std::uint8_t keyword2Size;
    std::uint8_t lengthSize;
    std::uint8_t flags;
    char password[abi::kOutPasswordBytes];
    char keyword2[abi::kOutKeyword2Bytes];
    char length[abi::kOutLengthBytes];
};

static_assert(offsetof(FieldSlot, bytes) == 1);
static_assert(abi::kSlotBytes >= kKeyword1MaxBytes && abi::kSlotBytes >= kKeyword2MaxBytes &&
              abi::kSlotBytes >= kLengthMaxBytes);
static_assert(offsetof(Output, passwordSize) == abi::kOutPasswordSize);
static_assert(offsetof(Output, keyword2Size) == abi::kOutKeyword2Size);
static_assert(offsetof(Output, lengthSize) == abi::kOutLengthSize);
static_assert(offsetof(Output, flags) == abi::kOutFlags);
static_assert(offsetof(Output, password) == abi::kOutPassword);
static_assert(offsetof(Output, keyword2) == abi::kOutKeyword2);
static_assert(offsetof(Output, length) == abi::kOutLength);
static_assert(abi::kOutPasswordBytes == kMaxPwdLength);
static_assert(abi::kOutKeyword2Bytes >= kKeyword2MaxBytes);
static_assert(static_cast<int>(Refusal::kTooLong) < 1 << abi::kFitShift);

// What an insertion or an edit left out, at the words the loader reads.
struct Report {
    std::uint32_t words[abi::kReportNamed + abi::kReportNamedRoom];
};
static_assert(abi::kReportNamedRoom == Kept::kNamed);

FieldSlot g_fields[3];  // Keyword1, Keyword2, the length
Report g_report;
Output g_output;
char16_t* g_text = nullptr;
std::size_t g_textUnits = 0;  // its room
std::size_t g_textUsed = 0;   // the most the loader has asked for since the last wipe

// A text buffer this size or smaller is kept between calls; a larger one (a
// long paste) is given back at the wipe, so that later keys pay for what
// they use, not for the paste.
constexpr std::size_t kTextKeptUnits = 256;

FieldRules& Rules() {
    static FieldRules rules;
    return rules;
}

// The one generator and reseed mark, for the page's whole life.
PwdEngine& Engine() {
    static PwdEngine engine;
    return engine;
}

// Zeroes n bytes with one memory.fill (kelvaro::WipeBytes stores byte by
// byte, too slow for the whole stack after every call).
void ZeroFill(void* p, std::size_t n) {
    std::memset(p, 0, n);
    // The memory is read after this, by the compiler's reckoning: no store is dropped as dead.
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

constexpr std::uintptr_t kWorkStackBytes = abi::kWorkStackBytes;
constexpr std::uintptr_t kStackGuardBytes = abi::kStackGuardBytes;
static_assert(kWorkStackBytes % 16 == 0 && kStackGuardBytes % 16 == 0);

// Zeroes the stack the work below the caller used. Every call leaves the
// stack below its wipe all zeros (the module's memory starts so), so a
// guard band under the wiped part that is not all zeros means some work went
// deeper, and then the rest of the stack is wiped as well.
[[gnu::noinline]] void WipeStackBelow() {
    const std::uintptr_t end = emscripten_stack_get_end();
    const std::uintptr_t current = emscripten_stack_get_current();  // 16-byte aligned, as is the end
    const std::uintptr_t from = current - end > kWorkStackBytes ? current - kWorkStackBytes : end;
    ZeroFill(reinterpret_cast<void*>(from), current - from);
    const std::uintptr_t guard = from - end > kStackGuardBytes ? from - kStackGuardBytes : end;
    std::uint64_t seen = 0;
    for (auto* word = reinterpret_cast<const std::uint64_t*>(guard);
         word < reinterpret_cast<const std::uint64_t*>(from); ++word)
        seen |= *word;
    if (seen != 0)
        ZeroFill(reinterpret_cast<void*>(end), from - end);
}

// Runs an export's work in a frame of its own, then wipes that frame and
// any below it.
template <class Work>
[[gnu::noinline]] auto InFrame(Work work) {
    return work();
}
template <class Work>
[[gnu::always_inline]] inline auto Clean(Work work) {
    if constexpr (std::is_void_v<decltype(work())>) {
        InFrame(work);
        WipeStackBelow();
    } else {
        auto result = InFrame(work);
        WipeStackBelow();
        return result;
    }
}

// Zeroes a string's characters, up to its size (unlike kelvaro::Wipe, not its
// whole buffer).
void ZeroFill(std::string& s) { ZeroFill(s.data(), s.size()); }

std::string_view View(const FieldSlot& field) { return {field.bytes, field.size}; }

std::uint32_t Packed(const Fit& fit) {
    return static_cast<std::uint32_t>(fit.units) << abi::kFitShift | static_cast<std::uint32_t>(fit.stop);
}

void Put(char* to, std::uint8_t& size, std::size_t room, const std::string& text) {
    const std::size_t n = std::min(text.size(), room);
    std::memcpy(to, text.data(), n);
    size = static_cast<std::uint8_t>(n);
}

PwdSettings Settings(int upper, int lower, int digits) {
    return {upper != 0, lower != 0, digits != 0, View(g_fields[kLength])};
}

}  // namespace

extern "C" {

// Room for `units` UTF-16 units of text; null when memory runs out. The
// earlier text is wiped, not kept.
char16_t* kelvaro_text(std::uint32_t units) {
    return Clean([=]() -> char16_t* {
        if (units > g_textUnits || !g_text) {
            if (g_text) {
                ZeroFill(g_text, g_textUnits * sizeof(char16_t));
                std::free(g_text);
            }
            g_textUnits = std::max<std::size_t>(units, kTextKeptUnits);
            g_text = static_cast<char16_t*>(std::malloc(g_textUnits * sizeof(char16_t)));
            if (!g_text) {
                g_textUnits = g_textUsed = 0;
                return nullptr;
            }
        }
        g_textUsed = std::max<std::size_t>(g_textUsed, units);
        return g_text;
    });
}

// The start of the text that a field takes: units << 3 | why it stops.
std::uint32_t kelvaro_take(int field, std::uint32_t units) {
    return Clean([=] { return Packed(Rules().Take({g_text, units}, MaxBytes(field))); });
}

void ReportKept(const Kept& kept) {
    g_report = {};
    g_report.words[abi::kReportUnits] = static_cast<std::uint32_t>(kept.units);
    g_report.words[abi::kReportReasons] = kept.reasons;
    g_report.words[abi::kReportSome] = kept.units > 0 || kept.leftOut > 1;
    g_report.words[abi::kReportNamedCount] = static_cast<std::uint32_t>(kept.noCodeCount);
    for (std::size_t i = 0; i < kept.noCodeCount; ++i) {
        const auto& c = kept.noCode[i];
        g_report.words[abi::kReportNamed + i] =
            static_cast<std::uint32_t>(c.units[0]) << 16 | (c.size > 1 ? c.units[1] : 0u);
    }
}

// Of an insertion between a head and a tail (in that order in the text
// buffer: head, inserted, tail), what the field keeps: its units written in
// the inserted text's place, units << 3 | why, the rest in the report.
std::uint32_t kelvaro_insert(int field, std::uint32_t head, std::uint32_t inserted, std::uint32_t tail) {
    return Clean([=] {
        const std::u16string_view text(g_text, head + inserted + tail);
        const Kept kept = Rules().Insert(text.substr(0, head), text.substr(head, inserted),
                                         text.substr(head + inserted), MaxBytes(field), g_text + head);
        ReportKept(kept);
        return Packed(Fit{kept.units, kept.bytes, kept.stop, 0});
    });
}

// How many units of an insertion between `around` units the field looks
// at: the loader cuts a paste to it before it copies it here.
std::uint32_t kelvaro_units_seen(int field, std::uint32_t around) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(InsertionUnitsSeen(MaxBytes(field), around), 0xFFFFFFFFu));
}

// The edit rule (FieldRules::Edit) on the text buffer's `before`, `after`
// and, when `given` is not 0xFFFFFFFF, the insertion as it came, in that
// order: the field's new text (for a rewrite) goes to the buffer's start
// (made after them, the kept units at the insertion's place),
// with what to do, its units and the caret in the report. The buffer has
// room for `before + 2 * (after + given)` units.
void kelvaro_edit(int field, std::uint32_t before, std::uint32_t after, std::uint32_t caret, int editing,
                  std::uint32_t given) {
    Clean([=] {
        const bool hasGiven = given != 0xFFFFFFFFu;
        const std::size_t givenUnits = hasGiven ? given : 0;
        const std::u16string_view text(g_text, before + after + givenUnits);
        char16_t* out = g_text + before + after + givenUnits;
        std::optional<std::u16string_view> inserted;
        if (hasGiven)
            inserted = text.substr(before + after);
        const EditOutcome outcome = Rules().Edit(text.substr(0, before), text.substr(before, after), caret,
                                                 editing != 0, MaxBytes(field), inserted, out);
        ReportKept(outcome.kept);
        g_report.words[abi::kReportAction] = static_cast<std::uint32_t>(outcome.action);
        g_report.words[abi::kReportCaret] = static_cast<std::uint32_t>(outcome.caret);
        if (!outcome.tell)
            g_report.words[abi::kReportReasons] = 0;
        if (outcome.action != EditOutcome::Action::kRewrite)
            return;
        // The new text: after[0, start) + the kept units + after[end, ...), at the buffer's start.
        const std::u16string_view was = text.substr(before, after);
        std::memcpy(out, was.data(), outcome.start * sizeof(char16_t));
        const std::u16string_view rest = was.substr(outcome.end);
        std::memcpy(out + outcome.start + outcome.kept.units, rest.data(), rest.size() * sizeof(char16_t));
        const std::size_t units = outcome.start + outcome.kept.units + rest.size();
        std::memmove(g_text, out, units * sizeof(char16_t));
        g_report.words[abi::kReportUnits] = static_cast<std::uint32_t>(units);
    });
}

const Report* kelvaro_report() { return &g_report; }

// Sets Keyword1, Keyword2 or the length (0, 1, 2) from the text buffer's
// first `units` units: 0, or why the field cannot hold it.
int kelvaro_set_field(int field, std::uint32_t units) {
    return Clean([=] {
        if (field < kKeyword1 || field > kLength)
            return -1;
        kelvaro::FieldBytes converted = Rules().ToFieldBytes({g_text, units}, MaxBytes(field));
        if (!converted.bytes)
            return static_cast<int>(converted.refusal);
        Put(g_fields[field].bytes, g_fields[field].size, sizeof g_fields[field].bytes, *converted.bytes);
        ZeroFill(*converted.bytes);
        return 0;
    });
}

// A field's bytes, for checks that set them directly.
FieldSlot* kelvaro_field_bytes(int field) {
    return field >= kKeyword1 && field <= kLength ? &g_fields[field] : nullptr;
}

// The image password from the fields set; the result goes to kelvaro_output().
void kelvaro_image_pwd(int upper, int lower, int digits) {
    Clean([=] {
        ImagePwdResult result = MakeImagePwd(Engine(), Settings(upper, lower, digits), View(g_fields[kKeyword1]),
                                             View(g_fields[kKeyword2]));
        Put(g_output.password, g_output.passwordSize, sizeof g_output.password, result.password);
        Put(g_output.keyword2, g_output.keyword2Size, sizeof g_output.keyword2, result.keyword2Text);
        Put(g_output.length, g_output.lengthSize, sizeof g_output.length, result.lengthText);
        g_output.flags =
            static_cast<std::uint8_t>((result.digits ? abi::kFlagDigits : 0) |
                                      (result.keyword2Text == View(g_fields[kKeyword2]) ? abi::kFlagKeyword2Kept : 0));
        ZeroFill(result.password);
        ZeroFill(result.keyword2Text);
        ZeroFill(result.lengthText);
    });
}

// The next random password, with the length field set.
void kelvaro_random_pwd(int upper, int lower, int digits) {
    Clean([=] {
        RandomPwdResult result = MakeRandomPwd(Engine(), Settings(upper, lower, digits));
        Put(g_output.password, g_output.passwordSize, sizeof g_output.password, result.password);
        g_output.keyword2Size = 0;
        Put(g_output.length, g_output.lengthSize, sizeof g_output.length, result.lengthText);
        g_output.flags = result.digits ? abi::kFlagDigits : 0;
        ZeroFill(result.password);
        ZeroFill(result.lengthText);
    });
}

const Output* kelvaro_output() { return &g_output; }

// The code page 932 code of one character: code, 0x10000 | 0 for U+0000,
// or 0 when it has none. For the check against the C library's table.
std::uint32_t kelvaro_code(std::uint32_t character) {
    return Clean([=]() -> std::uint32_t {
        Utf16Cp932Encoder encoder;
        char code[2];
        switch (encoder.EncodeChar(static_cast<char16_t>(character), code)) {
            case 1:
                return 0x10000 | static_cast<unsigned char>(code[0]);
            case 2:
                return 0x10000u | std::uint32_t{static_cast<unsigned char>(code[0])} << 8 |
                       static_cast<unsigned char>(code[1]);
            default:
                return 0;
        }
    });
}

// Zeroes the text the loader wrote, the fields and the output, and gives a
// long text's buffer back.
void kelvaro_wipe() {
    Clean([] {
        if (g_text) {
            ZeroFill(g_text, std::min(g_textUsed, g_textUnits) * sizeof(char16_t));
            if (g_textUnits > kTextKeptUnits) {
                std::free(g_text);
                g_text = nullptr;
                g_textUnits = 0;
            }
        }
        g_textUsed = 0;
        ZeroFill(g_fields, sizeof g_fields);
        ZeroFill(&g_report, sizeof g_report);
        ZeroFill(&g_output, sizeof g_output);
    });
}

}  // extern "C"
