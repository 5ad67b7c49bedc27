#include "field_input.h"

#ifndef _WIN32
#include <iconv.h>
#include <langinfo.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "kelvaro/wipe.h"
#include "shown_text.h"

namespace kelvaro::cli {
namespace {

#ifndef _WIN32
// iconv's name for char16_t text in this machine's byte order.
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// glibc's name for the C locale's 7-bit set, and POSIX's: read as UTF-8,
// of which it is a part.
std::string InputCodeset() {
    std::string codeset = nl_langinfo(CODESET);
    if (codeset == "ANSI_X3.4-1968" || codeset == "ASCII")
        codeset = "UTF-8";
    return codeset;
}
#endif

void WipeUnits(std::u16string& text) noexcept {
    text.resize(text.capacity());
    kelvaro::WipeBytes(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

#ifndef _WIN32
// Characters in `units` UTF-16 units held as bytes: a surrogate pair counts once.
std::size_t CountCharacters(std::string_view utf16Bytes) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i + 1 < utf16Bytes.size(); i += 2) {
        char16_t unit;
        std::memcpy(&unit, utf16Bytes.data() + i, sizeof unit);
        if (unit < 0xDC00 || unit > 0xDFFF)
            ++characters;
    }
    return characters;
}

// A text in double quotes, built without a temporary on either side.
std::string Enclosed(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}
#endif

#ifndef _WIN32
// Which of the two conversions the C library lacks: from the locale's
// encoding, or to code page 932 (whose converter GCONV_PATH may hide).
std::string WhyNoConverter() {
    const std::string codeset = InputCodeset();
    const char* gconvPath = std::getenv("GCONV_PATH");
    // The names come from the locale's data and the environment, which the user may have made.
    const std::string where = gconvPath && *gconvPath
                                  ? " (GCONV_PATH '" + ShownText(gconvPath) + "' is searched for converters first)"
                                  : std::string();
    const iconv_t fromLocale = iconv_open(kUtf16, codeset.c_str());
    if (fromLocale == reinterpret_cast<iconv_t>(-1))
        return "the C library cannot convert from the locale's encoding, " + ShownText(codeset) + where;
    iconv_close(fromLocale);
    return "the C library cannot convert to code page 932 (CP932), the code of the fields' texts" + where;
}
#endif

}  // namespace

// The conversion from the locale's encoding through iconv; Windows has its
// own, in field_input_windows.cpp.
#ifndef _WIN32
FieldInput::FieldInput() : codeset_(InputCodeset()) {
    // Another encoding's ASCII bytes need not be ASCII characters.
    if (codeset_ != "UTF-8")
        Open();
}

void FieldInput::Open() {
    try {
        if (!toUtf16_)
            toUtf16_.emplace(kUtf16, codeset_.c_str());
        rules_.Open();
        open_ = true;
    } catch (const std::runtime_error&) {
        throw std::runtime_error(WhyNoConverter());
    }
}

bool FieldInput::NeedsConverters(std::string_view text) const {
    return !open_ && std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

std::string FieldInput::Quoted(std::string_view text) {
    if (codeset_ == "UTF-8")
        return Enclosed(ShownText(text, true));
    // Escaped as UTF-8, then back in the locale's encoding for the terminal.
    try {
        Iconv toUtf8("UTF-8", codeset_.c_str());
        Iconv back(codeset_.c_str(), "UTF-8");
        std::string utf8;
        std::string local;
        std::string_view in = text;
        if (toUtf8.Convert(in, utf8) == Iconv::Result::kDone) {
            const std::string shown = ShownText(utf8, true);
            std::string_view escaped = shown;
            if (back.Convert(escaped, local) == Iconv::Result::kDone)
                return Enclosed(local);
        }
    } catch (const std::runtime_error&) {
    }
    return Enclosed(ShownText(text, false));
}

void FieldInput::Scrub() noexcept {
    if (toUtf16_)
        toUtf16_->Scrub();
    rules_.Scrub();
}

std::optional<std::string> FieldInput::ToUnits(std::string_view text, std::u16string& units) {
    if (!open_) {
        // UTF-8 text of ASCII alone (NeedsConverters): each byte is its character.
        for (std::size_t i = 0; i < text.size(); ++i)
            units[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
        units.resize(text.size());
        return std::nullopt;
    }
    Iconv& toUtf16 = *toUtf16_;
    // The converter's buffers hold the text, whatever the outcome.
    const struct Scrubber {
        Iconv& iconv;
        ~Scrubber() { iconv.Scrub(); }
    } scrubber{toUtf16};
    std::string_view in = text;
    const std::size_t bytes =
        text.empty() ? 0 : toUtf16.ConvertInto(in, reinterpret_cast<char*>(units.data()), units.size() * 2);
    if (!text.empty() && bytes == 0) {
        WipeUnits(units);
        // Again, keeping what converts before the fault, to find where it is.
        std::string part;
        part.reserve(text.size() * 2 + 16);
        const struct PartWiper {
            std::string& part;
            ~PartWiper() {
                part.resize(part.capacity());
                kelvaro::WipeBytes(part.data(), part.size());
            }
        } partWiper{part};
        in = text;
        toUtf16.Convert(in, part);
        const std::size_t at = CountCharacters(part);
        return "character " + std::to_string(at + 1) + " is not valid " + ShownText(codeset_) +
               " text (the locale's encoding)";
    }
    units.resize(bytes / 2);
    return std::nullopt;
}
#endif

std::optional<std::string> FieldInput::ToFieldBytes(std::string_view text, const Field& field, std::string& error) {
    const auto fail = [&](std::string message) -> std::optional<std::string> {
        error = std::move(message);
        if (!field.secret)
            error += ": " + Quoted(text);
        return std::nullopt;
    };

#ifndef _WIN32
    if (NeedsConverters(text)) {
        try {
            Open();
        } catch (const std::runtime_error& e) {
            error = e.what();
            return std::nullopt;
        }
    }
#endif
    // One UTF-16 unit at most for each byte of the text. Sized once, so
    // that no copy of a keyword is left behind in freed memory.
    std::u16string units(text.size() + 4, u'\0');
    const struct Wiper {
        std::u16string& units;
        ~Wiper() { WipeUnits(units); }
    } wiper{units};
    if (std::optional<std::string> invalid = ToUnits(text, units))
        return fail(std::string(field.name) + ": " + *invalid);

    FieldBytes result = rules_.ToFieldBytes(units, field.maxBytes);
    WipeUnits(units);
    if (result.bytes)
        return std::move(result.bytes);
    const std::string at = "character " + std::to_string(result.character + 1);
    const std::string name(field.name);
    switch (result.refusal) {
        case Refusal::kLineBreak:
            return fail(name + ": " + at + " is a line break; the field holds one line");
        case Refusal::kNul:
            return fail(name + ": " + at + " is a NUL character, which the field cannot hold");
        case Refusal::kNoCode:
            return fail(name + ": " + at + " has no code in code page 932");
        case Refusal::kTooLong:
        case Refusal::kNone:
            break;
    }
    return fail(name + " is too long: " + at + " passes its limit of " + std::to_string(field.maxBytes) +
                " bytes in code page 932 (a double-byte character counts two)");
}

#ifndef _WIN32
bool FieldInput::HasInvalidSequence(std::string_view line, std::size_t& checked) {
    std::string_view rest = line.substr(checked);
    // ASCII in UTF-8 is valid whole characters.
    if (NeedsConverters(rest))
        Open();
    if (!open_) {
        checked = line.size();
        return false;
    }
    // Converted in small pieces into a buffer that is wiped: the line is a keyword.
    char units[64];
    Iconv::Piece piece;
    do {
        char* out = units;
        std::size_t size = sizeof units;
        piece = toUtf16_->ConvertPiece(rest, out, size);
    } while (piece == Iconv::Piece::kFull);
    kelvaro::WipeBytes(units, sizeof units);
    checked = line.size() - rest.size();
    return piece == Iconv::Piece::kNoCode;
}
#endif

bool KeywordsToFieldBytes(FieldInput& input, std::string_view keyword1, std::string_view keyword2,
                          SecretString& keyword1Bytes, SecretString& keyword2Bytes, std::string& error) {
    const struct {
        std::string_view text;
        const Field& field;
        SecretString& out;
    } keywords[] = {{keyword1, kKeyword1, keyword1Bytes}, {keyword2, kKeyword2, keyword2Bytes}};
    for (const auto& k : keywords) {
        std::optional<std::string> bytes = input.ToFieldBytes(k.text, k.field, error);
        if (!bytes) {
            Wipe(keyword1Bytes.get());
            Wipe(keyword2Bytes.get());
            return false;
        }
        // Swapped, not moved: a short string's bytes would stay in the moved-from object.
        k.out.get().swap(*bytes);
        Wipe(*bytes);
    }
    return true;
}

std::string WeakPasswordWarning(std::string_view password) {
    // A table on the stack rather than a set, which would leave the
    // password's characters in freed memory.
    bool seen[256] = {};
    int distinct = 0;
    for (char byte : password) {
        const auto c = static_cast<unsigned char>(byte);
        distinct += seen[c] ? 0 : 1;
        seen[c] = true;
    }
    kelvaro::WipeBytes(seen, sizeof seen);
    if (distinct > 2)
        return {};
    return "warning: this password uses at most two different characters; another Keyword1 gives a stronger "
           "password";
}

}  // namespace kelvaro::cli
