#include "kelvaro/field_rules.h"

#include <algorithm>

#include "kelvaro/wipe.h"

namespace kelvaro {
namespace {

bool EndsTheLine(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\0'; }

// The first byte of a double-byte code.
bool IsLeadByte(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsAscii(char16_t c) { return c < 0x80; }

// Take, appending the bytes taken to `out` when it is given. ASCII is its
// own code in code page 932; the rest of the line (up to a line break or
// NUL) converts in runs, one conversion each, whose codes are then counted
// against the budget character by character.
Fit TakeInto(Utf16Cp932Encoder& encoder, std::u16string_view text, std::size_t budget, std::string* out) {
    Fit fit;
    const std::size_t line =
        static_cast<std::size_t>(std::find_if(text.begin(), text.end(), EndsTheLine) - text.begin());
    std::u16string_view rest = text.substr(0, line);
    while (!rest.empty()) {
        if (IsAscii(rest.front())) {
            if (budget == fit.bytes) {
                fit.stop = Refusal::kTooLong;
                return fit;
            }
            if (out)
                out->push_back(static_cast<char>(rest.front()));
            fit.bytes += 1;
            fit.units += 1;
            fit.character += 1;
            rest.remove_prefix(1);
            continue;
        }
        std::u16string_view run = rest.substr(
            0, std::min<std::size_t>(
                   static_cast<std::size_t>(std::find_if(rest.begin(), rest.end(), IsAscii) - rest.begin()), 128));
        const std::size_t units = run.size();
        // Room for the 128 characters' codes, which may be a keyword's:
        // wiped however this ends.
        char codes[256];
        const struct Wiper {
            char* bytes;
            std::size_t size;
            ~Wiper() { kelvaro::WipeBytes(bytes, size); }
        } wiper{codes, std::min(sizeof codes, units * 2)};
        const std::size_t written = encoder.EncodeRun(run, codes, sizeof codes);
        if (written == 0) {
            // A surrogate (a character outside the BMP, or a lone half)
            // or a character without a code.
            fit.stop = Refusal::kNoCode;
            return fit;
        }
        for (std::size_t i = 0; i < written;) {
            const std::size_t bytes = IsLeadByte(codes[i]) ? 2 : 1;
            if (bytes > budget - fit.bytes) {
                fit.stop = Refusal::kTooLong;
                return fit;
            }
            if (out)
                out->append(codes + i, bytes);
            fit.bytes += bytes;
            fit.units += 1;
            fit.character += 1;
            i += bytes;
        }
        rest.remove_prefix(units - run.size());
    }
    if (line < text.size())
        fit.stop = text[line] == u'\0' ? Refusal::kNul : Refusal::kLineBreak;
    return fit;
}

}  // namespace

Fit FieldRules::Take(std::u16string_view text, std::size_t budget) { return TakeInto(encoder_, text, budget, nullptr); }

FieldBytes FieldRules::ToFieldBytes(std::u16string_view text, std::size_t maxBytes) {
    // The converter's own buffers, whatever the outcome.
    const struct Scrubber {
        Utf16Cp932Encoder& encoder;
        ~Scrubber() { encoder.Scrub(); }
    } scrubber{encoder_};
    FieldBytes result;
    std::string bytes;
    // Room for every code at once, and always on the heap (past the short
    // string's room): the bytes may be a keyword, a string that grows leaves
    // copies of it in freed memory, and a short string's move copies it.
    bytes.reserve(std::max<std::size_t>(text.size() * 2, 32));
    const struct Wiper {
        std::string& bytes;
        ~Wiper() {
            bytes.resize(bytes.capacity());
            kelvaro::WipeBytes(bytes.data(), bytes.size());
        }
    } wiper{bytes};
    const Fit fit = TakeInto(encoder_, text, maxBytes, &bytes);
    if (fit.stop != Refusal::kNone) {
        result.refusal = fit.stop;
        result.character = fit.character;
        return result;
    }
    result.bytes = std::move(bytes);
    return result;
}

Fit FieldRules::Insert(std::u16string_view head, std::u16string_view inserted, std::u16string_view tail,
                       std::size_t maxBytes) {
    const Fit kept = Take(head, maxBytes);
    if (kept.units != head.size())
        return Fit{0, 0, kept.stop, 0};
    const Fit after = Take(tail, maxBytes - kept.bytes);
    if (after.units != tail.size())
        return Fit{0, 0, after.stop, 0};
    return Take(inserted, maxBytes - kept.bytes - after.bytes);
}

}  // namespace kelvaro
