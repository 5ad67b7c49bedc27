// The engine and the field rules as plain functions for the web page's
// loader (engine.js). Texts come in as UTF-16 units in a buffer of the
// module's memory; the field rules turn them into code page 932 bytes here,
// exactly as the window and kelvaro-cli do, and the engine works on those.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "kelvaro/composer.h"
#include "kelvaro/field_rules.h"
#include "kelvaro/image_pwd.h"
#include "kelvaro/pwd_random.h"
#include "kelvaro/settings.h"

namespace {

using namespace kelvaro;

// The fields, as the loader numbers them.
enum Field { kKey1, kKey2, kLen, kImgPwd, kRandomPwd, kFieldCount };

std::size_t MaxBytes(int field) {
    switch (field) {
    case kKey1: return kKeyword1MaxBytes;
    case kKey2: return kKeyword2MaxBytes;
    case kLen: return kLengthMaxBytes;
    case kImgPwd: return kImagePwdMaxBytes;
    default: return kRandomPwdMaxBytes;
    }
}

// A field's bytes as the engine reads them. 32 bytes hold any field the
// engine reads.
struct FieldSlot {
    std::uint8_t size;
    char bytes[32];
};

// What an action writes back, at fixed places the loader reads.
struct Output {
    std::uint8_t passwordSize;
    std::uint8_t keyword2Size;
    std::uint8_t lengthSize;
    std::uint8_t flags;  // 1: the digits box is ticked; 2: Keyword2 keeps its text
    char password[kMaxPwdLength];
    char keyword2[32];
    char length[8];
};

FieldSlot g_fields[3];  // Keyword1, Keyword2, the length
Output g_output;
char16_t* g_text = nullptr;
std::size_t g_textUnits = 0;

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
    // volatile, so that no store is dropped as dead.
    volatile char* bytes = static_cast<volatile char*>(p);
    while (n-- > 0) *bytes++ = 0;
}

void Wipe(std::string& s) { Wipe(s.data(), s.size()); }

std::string_view View(const FieldSlot& field) { return {field.bytes, field.size}; }

std::uint32_t Packed(const Fit& fit) {
    return static_cast<std::uint32_t>(fit.units) << 3 | static_cast<std::uint32_t>(fit.stop);
}

void Put(char* to, std::uint8_t& size, std::size_t room, const std::string& text) {
    const std::size_t n = std::min(text.size(), room);
    std::memcpy(to, text.data(), n);
    size = static_cast<std::uint8_t>(n);
}

PwdSettings Settings(int upper, int lower, int digits) {
    return {upper != 0, lower != 0, digits != 0, View(g_fields[kLen])};
}

}  // namespace

extern "C" {

// Room for `units` UTF-16 units of text; null when memory runs out. The
// earlier text is wiped, not kept.
char16_t* kelvaro_text(std::uint32_t units) {
    if (units > g_textUnits || !g_text) {
        if (g_text) {
            Wipe(g_text, g_textUnits * sizeof(char16_t));
            std::free(g_text);
        }
        g_textUnits = std::max<std::size_t>(units, 256);
        g_text = static_cast<char16_t*>(std::malloc(g_textUnits * sizeof(char16_t)));
        if (!g_text) {
            g_textUnits = 0;
            return nullptr;
        }
    }
    return g_text;
}

// The start of the text that a field takes: units << 3 | why it stops.
std::uint32_t kelvaro_take(int field, std::uint32_t units) {
    return Packed(Rules().Take({g_text, units}, MaxBytes(field)));
}

// Of an insertion between a head and a tail (in that order in the text
// buffer: head, inserted, tail), what the field keeps: units << 3 | why.
std::uint32_t kelvaro_insert(int field, std::uint32_t head, std::uint32_t inserted, std::uint32_t tail) {
    const std::u16string_view text(g_text, head + inserted + tail);
    return Packed(Rules().Insert(text.substr(0, head), text.substr(head, inserted), text.substr(head + inserted),
                                 MaxBytes(field)));
}

// Sets Keyword1, Keyword2 or the length (0, 1, 2) from the text buffer's
// first `units` units: 0, or why the field cannot hold it.
int kelvaro_set_field(int field, std::uint32_t units) {
    if (field < kKey1 || field > kLen)
        return -1;
    kelvaro::FieldBytes converted = Rules().ToFieldBytes({g_text, units}, MaxBytes(field));
    if (!converted.bytes)
        return static_cast<int>(converted.refusal);
    Put(g_fields[field].bytes, g_fields[field].size, sizeof g_fields[field].bytes, *converted.bytes);
    Wipe(*converted.bytes);
    return 0;
}

// A field's bytes, for checks that set them directly.
FieldSlot* kelvaro_field_bytes(int field) {
    return field >= kKey1 && field <= kLen ? &g_fields[field] : nullptr;
}

// The image password from the fields set; the result goes to kelvaro_output().
void kelvaro_image_pwd(int upper, int lower, int digits) {
    ImagePwdResult result =
        MakeImagePwd(Engine(), Settings(upper, lower, digits), View(g_fields[kKey1]), View(g_fields[kKey2]));
    Put(g_output.password, g_output.passwordSize, sizeof g_output.password, result.password);
    Put(g_output.keyword2, g_output.keyword2Size, sizeof g_output.keyword2, result.keyword2Text);
    Put(g_output.length, g_output.lengthSize, sizeof g_output.length, result.lengthText);
    g_output.flags = (result.digits ? 1 : 0) | (result.keyword2Text == View(g_fields[kKey2]) ? 2 : 0);
    Wipe(result.password);
    Wipe(result.keyword2Text);
}

// The next random password, with the length field set.
void kelvaro_random_pwd(int upper, int lower, int digits) {
    RandomPwdResult result = MakeRandomPwd(Engine(), Settings(upper, lower, digits));
    Put(g_output.password, g_output.passwordSize, sizeof g_output.password, result.password);
    g_output.keyword2Size = 0;
    Put(g_output.length, g_output.lengthSize, sizeof g_output.length, result.lengthText);
    g_output.flags = result.digits ? 1 : 0;
    Wipe(result.password);
}

const Output* kelvaro_output() { return &g_output; }

// The code page 932 code of one character: code, 0x10000 | 0 for U+0000,
// or 0 when it has none. For the check against the C library's table.
std::uint32_t kelvaro_code(std::uint32_t character) {
    Utf16Cp932Encoder encoder;
    char code[2];
    switch (encoder.EncodeChar(static_cast<char16_t>(character), code)) {
    case 1: return 0x10000 | static_cast<unsigned char>(code[0]);
    case 2: return 0x10000 | static_cast<unsigned char>(code[0]) << 8 | static_cast<unsigned char>(code[1]);
    default: return 0;
    }
}

// Zeroes the text buffer, the fields and the output.
void kelvaro_wipe() {
    if (g_text)
        Wipe(g_text, g_textUnits * sizeof(char16_t));
    Wipe(g_fields, sizeof g_fields);
    Wipe(&g_output, sizeof g_output);
}

}  // extern "C"
