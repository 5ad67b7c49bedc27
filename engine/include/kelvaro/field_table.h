// The window's edit fields as every front knows them, written once: the
// window and kelvaro-cli read this table, the web page's module and script
// get it at build time (tools/field_table_json.cpp writes it out for the
// page's build and for the tests), and the tests take the limits from here or
// from their own data, never as numbers of their own.
//
// Plain C++, no toolkit: the engine, the field rules and every front below
// or beside them can include it.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

namespace kelvaro {

// The fields, numbered as the web page's module and loader number them.
enum class FieldId { kKeyword1, kKeyword2, kLength, kImagePwd, kRandomPwd };

inline constexpr std::size_t kNoByteLimit = std::numeric_limits<std::size_t>::max();

struct FieldFacts {
    FieldId id;
    std::string_view control;      // the window's control: "edtKey1" (the page's element id too)
    std::string_view name;         // as messages name it: "Keyword1"
    std::size_t maxBytes;          // the limit in code page 932 bytes (a double-byte character counts two)
    bool secret;                   // a message names a position in it, never its text nor its length
    std::string_view defaultText;  // the text a fresh window shows in it
};

inline constexpr std::array<FieldFacts, 5> kFieldTable{{
    {FieldId::kKeyword1, "edtKey1", "Keyword1", 32, true, ""},
    {FieldId::kKeyword2, "edtKey2", "Keyword2", 8, true, ""},
    {FieldId::kLength, "edtLen", "the length text", 2, false, "8"},
    {FieldId::kImagePwd, "edtImgPwd", "the image password", 32, true, ""},
    {FieldId::kRandomPwd, "edtRandomPwd", "the random password", kNoByteLimit, true, ""},
}};

constexpr const FieldFacts& Field(FieldId id) { return kFieldTable[static_cast<std::size_t>(id)]; }

// Each row sits at its own number.
static_assert([] {
    for (std::size_t i = 0; i < kFieldTable.size(); ++i)
        if (static_cast<std::size_t>(kFieldTable[i].id) != i)
            return false;
    return true;
}());

inline constexpr std::size_t kKeyword1MaxBytes = Field(FieldId::kKeyword1).maxBytes;
inline constexpr std::size_t kKeyword2MaxBytes = Field(FieldId::kKeyword2).maxBytes;
inline constexpr std::size_t kLengthMaxBytes = Field(FieldId::kLength).maxBytes;
inline constexpr std::size_t kImagePwdMaxBytes = Field(FieldId::kImagePwd).maxBytes;
inline constexpr std::size_t kRandomPwdMaxBytes = Field(FieldId::kRandomPwd).maxBytes;
inline constexpr std::string_view kDefaultLengthText = Field(FieldId::kLength).defaultText;

// Why a field leaves out some of what it was given.
enum class Refusal {
    kNone,       // it takes the whole text
    kLineBreak,  // CR or LF: a field holds one line
    kNul,        // U+0000: shown as nothing, it could never be typed again
    kNoCode,     // no code in code page 932 ("é", an emoji, a lone surrogate)
    kTooLong,    // the character would pass the byte limit
};

// The reasons' names, as the page's script and its texts name them, in the
// enum's order.
inline constexpr std::array<std::string_view, 5> kRefusalNames{"none", "lineBreak", "nul", "noCode", "tooLong"};

constexpr std::string_view RefusalName(Refusal why) { return kRefusalNames[static_cast<std::size_t>(why)]; }

}  // namespace kelvaro
