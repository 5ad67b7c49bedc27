// Text typed in the locale's encoding, turned into the code page 932 bytes a
// field of the window would hold, or refused with the reason the field could
// not hold it. The rule itself is the one every front shares (FieldRules);
// this adds the locale's encoding and kelvaro-cli's messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kelvaro/field_rules.h"
#ifndef _WIN32
#include "kelvaro/iconv.h"
#endif
#include "secret.h"

namespace kelvaro::cli {

// One of the window's fields as the command line fills it: its row of the
// field table.
using Field = FieldFacts;

inline constexpr const Field& kKeyword1 = kelvaro::Field(FieldId::kKeyword1);
inline constexpr const Field& kKeyword2 = kelvaro::Field(FieldId::kKeyword2);
inline constexpr const Field& kLength = kelvaro::Field(FieldId::kLength);

class FieldInput {
public:
#ifdef _WIN32
    // Windows has no locale's encoding (field_input_windows.cpp): the
    // command line's text is UTF-8, taken from its UTF-16; a console's
    // keywords are too; piped keywords are in `pipeEncoding`: "UTF-8" (the
    // default) or "CP932" (Shift-JIS), any case. Throws for another name.
    enum class Encoding { kUtf8, kCp932 };
    explicit FieldInput(std::string_view pipeEncoding = "UTF-8");
    // Which encoding the texts that follow are in: the pipe's, or UTF-8.
    void UsePipeEncoding() { current_ = pipe_; }
    void UseUtf8() { current_ = Encoding::kUtf8; }
#else
    // Reads the locale's character encoding (LC_CTYPE, set with setlocale
    // before). The C locale's ASCII counts as UTF-8, of which it is a part,
    // so that UTF-8 piped in under the C locale still reads. Throws when the
    // C library cannot convert from that encoding or to code page 932. In
    // UTF-8 the two converters are opened only for the first text with a
    // byte that is not ASCII (ASCII's bytes are its characters, and its own
    // codes in code page 932, so the bytes are the same either way): then
    // ToFieldBytes refuses the text, and HasInvalidSequence throws, when
    // the C library lacks one.
    FieldInput();
#endif

    // The code page 932 bytes of `text`, or nullopt with `error` set to one
    // line saying why the field cannot hold it and at which character: not
    // valid in the locale's encoding, a line break, a NUL, a character code
    // page 932 lacks, or past the field's limit. For a secret field the
    // message holds no character of the text and not its length; a text
    // that is not secret is quoted, its control characters made visible.
    std::optional<std::string> ToFieldBytes(std::string_view text, const Field& field, std::string& error);

    // Whether `line`, the start of a line still being read, holds a byte
    // sequence that is not valid in the locale's encoding, so that no end of
    // the line can make it a field's text (a sequence cut short at its end
    // may still be finished). `checked` is how much of `line` is known to be
    // valid whole characters: 0 for a new line, then left to this function.
    // Throws when it needs a converter the C library lacks (see FieldInput()).
    bool HasInvalidSequence(std::string_view line, std::size_t& checked);

    // Overwrites what the converters keep of the texts read (the C library's
    // buffers). ToFieldBytes and KeywordsToFieldBytes do it themselves.
    void Scrub() noexcept;

    // The locale's encoding, as the C library names it.
    const std::string& codeset() const { return codeset_; }

private:
    std::string Quoted(std::string_view text);
    // `text` as UTF-16 into `units` (sized for one unit a byte): nullopt
    // with `units` resized to what was converted, or the message saying at
    // which character `text` is not valid in its encoding.
    std::optional<std::string> ToUnits(std::string_view text, std::u16string& units);

    std::string codeset_;
#ifdef _WIN32
    Encoding pipe_;
    Encoding current_ = Encoding::kUtf8;
    FieldRules rules_;
#else
    // Opens both converters if they are not yet open, or throws saying
    // which one the C library lacks.
    void Open();
    // Whether `text` needs the converters: until they are open, a text
    // with a byte that is not ASCII does.
    bool NeedsConverters(std::string_view text) const;

    bool open_ = false;  // both converters
    std::optional<Iconv> toUtf16_;
    FieldRules rules_{Utf16Cp932Encoder::OpenLater{}};
#endif
};

// Both keywords as their fields' bytes, Keyword1 first; false with `error`
// set at the first refusal (and nothing left in `keyword1`, `keyword2`).
// No other copy of them is left, on the stack, in freed memory or in the
// converters.
bool KeywordsToFieldBytes(FieldInput& input, std::string_view keyword1, std::string_view keyword2,
                          SecretString& keyword1Bytes, SecretString& keyword2Bytes, std::string& error);

// A warning for a password of at most two distinct characters (an empty
// Keyword1, or one such as ">", gives "AAAAAAAA" for every Keyword2), or
// the empty text.
std::string WeakPasswordWarning(std::string_view password);

}  // namespace kelvaro::cli
