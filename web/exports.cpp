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

std::size_t MaxBytes(int field) {
    switch (field) {
        case abi::kKeyword1:
            return kKeyword1MaxBytes;
        case abi::kKeyword2:
            return kKeyword2MaxBytes;
        case abi::kLength:
            return kLengthMaxBytes;
        case abi::kImagePwd:
            return kImagePwdMaxBytes;
        default:
            return kRandomPwdMaxBytes;
    }
}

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
static_assert(static_cast<int>(Refusal::kNone) == abi::kStopNone &&
              static_cast<int>(Refusal::kLineBreak) == abi::kStopLineBreak &&
              static_cast<int>(Refusal::kNul) == abi::kStopNul &&
              static_cast<int>(Refusal::kNoCode) == abi::kStopNoCode &&
              static_cast<int>(Refusal::kTooLong) == abi::kStopTooLong);
static_assert(static_cast<int>(Refusal::kTooLong) < 1 << abi::kFitShift);

FieldSlot g_fields[3];  // Keyword1, Keyword2, the length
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

void Wipe(void* p, std::size_t n) {
    std::memset(p, 0, n);
    // The memory is read after this, by the compiler's reckoning: no store is dropped as dead.
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

// Zeroes the stack from the caller's stack pointer down to the stack's
// end: every frame the work below the caller used. The stack is small
// (TOTAL_STACK), so all of it costs little, and nothing need be known of
// how deep the work went.
[[gnu::noinline]] void WipeStackBelow() {
    const std::uintptr_t end = emscripten_stack_get_end();
    const std::uintptr_t current = emscripten_stack_get_current();
    Wipe(reinterpret_cast<void*>(end), current - end);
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

void Wipe(std::string& s) { Wipe(s.data(), s.size()); }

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
    return {upper != 0, lower != 0, digits != 0, View(g_fields[abi::kLength])};
}

}  // namespace

extern "C" {

// Room for `units` UTF-16 units of text; null when memory runs out. The
// earlier text is wiped, not kept.
char16_t* kelvaro_text(std::uint32_t units) {
    return Clean([=]() -> char16_t* {
        if (units > g_textUnits || !g_text) {
            if (g_text) {
                Wipe(g_text, g_textUnits * sizeof(char16_t));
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

// Of an insertion between a head and a tail (in that order in the text
// buffer: head, inserted, tail), what the field keeps: units << 3 | why.
std::uint32_t kelvaro_insert(int field, std::uint32_t head, std::uint32_t inserted, std::uint32_t tail) {
    return Clean([=] {
        const std::u16string_view text(g_text, head + inserted + tail);
        return Packed(Rules().Insert(text.substr(0, head), text.substr(head, inserted), text.substr(head + inserted),
                                     MaxBytes(field)));
    });
}

// Sets Keyword1, Keyword2 or the length (0, 1, 2) from the text buffer's
// first `units` units: 0, or why the field cannot hold it.
int kelvaro_set_field(int field, std::uint32_t units) {
    return Clean([=] {
        if (field < abi::kKeyword1 || field > abi::kLength)
            return -1;
        kelvaro::FieldBytes converted = Rules().ToFieldBytes({g_text, units}, MaxBytes(field));
        if (!converted.bytes)
            return static_cast<int>(converted.refusal);
        Put(g_fields[field].bytes, g_fields[field].size, sizeof g_fields[field].bytes, *converted.bytes);
        Wipe(*converted.bytes);
        return 0;
    });
}

// A field's bytes, for checks that set them directly.
FieldSlot* kelvaro_field_bytes(int field) {
    return field >= abi::kKeyword1 && field <= abi::kLength ? &g_fields[field] : nullptr;
}

// The image password from the fields set; the result goes to kelvaro_output().
void kelvaro_image_pwd(int upper, int lower, int digits) {
    Clean([=] {
        ImagePwdResult result = MakeImagePwd(Engine(), Settings(upper, lower, digits), View(g_fields[abi::kKeyword1]),
                                             View(g_fields[abi::kKeyword2]));
        Put(g_output.password, g_output.passwordSize, sizeof g_output.password, result.password);
        Put(g_output.keyword2, g_output.keyword2Size, sizeof g_output.keyword2, result.keyword2Text);
        Put(g_output.length, g_output.lengthSize, sizeof g_output.length, result.lengthText);
        g_output.flags = static_cast<std::uint8_t>(
            (result.digits ? abi::kFlagDigits : 0) |
            (result.keyword2Text == View(g_fields[abi::kKeyword2]) ? abi::kFlagKeyword2Kept : 0));
        Wipe(result.password);
        Wipe(result.keyword2Text);
        Wipe(result.lengthText);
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
        Wipe(result.password);
        Wipe(result.lengthText);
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
            Wipe(g_text, std::min(g_textUsed, g_textUnits) * sizeof(char16_t));
            if (g_textUnits > kTextKeptUnits) {
                std::free(g_text);
                g_text = nullptr;
                g_textUnits = 0;
            }
        }
        g_textUsed = 0;
        Wipe(g_fields, sizeof g_fields);
        Wipe(&g_output, sizeof g_output);
    });
}

}  // extern "C"
