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
// own code in code page 932; the rest converts in runs, one conversion each,
// whose codes are then counted against the budget character by character. A
// line break or NUL ends the text. Each call looks at no more than it takes
// and one run past it (a run no longer than the budget has room for), so
// that a caller taking a long text piece by piece, as an insertion does,
// pays for the text once.
Fit TakeInto(Utf16Cp932Encoder& encoder, std::u16string_view text, std::size_t budget, std::string* out) {
    Fit fit;
    std::u16string_view rest = text;
    while (!rest.empty()) {
        if (IsAscii(rest.front())) {
            if (EndsTheLine(rest.front())) {
                fit.stop = rest.front() == u'\0' ? Refusal::kNul : Refusal::kLineBreak;
                return fit;
            }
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
        // Each character takes a byte at least: with room for n bytes, the
        // (n + 1)th character is the one that cannot fit.
        const std::size_t room = budget - fit.bytes;
        const std::size_t most = std::min<std::size_t>(std::min<std::size_t>(room, 127) + 1, rest.size());
        std::u16string_view run = rest.substr(
            0, static_cast<std::size_t>(std::find_if(rest.begin(), rest.begin() + most, IsAscii) - rest.begin()));
        const std::size_t units = run.size();
        // Room for the 128 characters' codes, which may be a keyword's:
        // wiped however this ends.
        char codes[256];
        const struct Wiper {
            char* bytes;
            std::size_t size;
            ~Wiper() { kelvaro::WipeBytes(bytes, size); }
        } wiper{codes, std::min(sizeof codes, units * 2)};
        encoder.Open();  // here, where its failure can be thrown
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

Kept FieldRules::Insert(std::u16string_view head, std::u16string_view inserted, std::u16string_view tail,
                        std::size_t maxBytes, char16_t* out) {
    Kept kept;
    const auto leave = [&kept](Refusal why) {
        if (kept.reasons == 0)
            kept.stop = why;
        kept.reasons |= 1u << static_cast<unsigned>(why);
    };
    const Fit before = Take(head, maxBytes);
    const Fit after = before.units == head.size() ? Take(tail, maxBytes - before.bytes) : Fit{};
    if (before.units != head.size() || after.units != tail.size()) {
        kept.aroundFits = false;
        leave(before.units != head.size() ? before.stop : after.stop);
        return kept;
    }
    std::size_t budget = maxBytes - before.bytes - after.bytes;
    // The one line typing could give: a line break or NUL ends it.
    const std::size_t line =
        static_cast<std::size_t>(std::find_if(inserted.begin(), inserted.end(), EndsTheLine) - inserted.begin());
    std::u16string_view rest = inserted.substr(0, line);
    const auto skip = [&](Refusal why) {
        // A character: one unit, or a surrogate pair.
        const std::size_t units =
            rest.size() > 1 && rest[0] >= 0xD800 && rest[0] < 0xDC00 && rest[1] >= 0xDC00 && rest[1] < 0xE000 ? 2 : 1;
        if (why == Refusal::kNoCode && kept.noCodeCount < Kept::kNamed) {
            Kept::Character character;
            std::copy_n(rest.data(), units, character.units.data());
            character.size = units;
            bool named = false;
            for (std::size_t i = 0; i < kept.noCodeCount; ++i)
                named = named || kept.noCode[i].view() == character.view();
            if (!named)
                kept.noCode[kept.noCodeCount++] = character;
        }
        leave(why);
        ++kept.leftOut;
        rest.remove_prefix(units);
    };
    while (!rest.empty()) {
        const Fit fit = TakeInto(encoder_, rest, budget, nullptr);
        if (out)
            std::copy_n(rest.data(), fit.units, out + kept.units);
        kept.units += fit.units;
        kept.bytes += fit.bytes;
        budget -= fit.bytes;
        rest.remove_prefix(fit.units);
        if (fit.stop == Refusal::kNone)
            break;
        skip(fit.stop);
        // Full: the character just left out said why; what follows is not looked at.
        if (budget == 0)
            return kept;
    }
    if (line < inserted.size())
        leave(inserted[line] == u'\0' ? Refusal::kNul : Refusal::kLineBreak);
    return kept;
}

namespace {

// Where an edit put new text: after[start, end) is new, the rest of `after`
// is the start and the end of `before`. The edit leaves the caret right
// after what it inserted, which fixes `end`; the part after the caret must
// be the end of `before`.
struct Insertion {
    std::size_t start;
    std::size_t end;
};

std::optional<Insertion> FindInsertion(std::u16string_view before, std::u16string_view after, std::size_t caret) {
    if (caret > after.size())
        return std::nullopt;
    const std::size_t tail = after.size() - caret;
    if (tail > before.size() || !before.ends_with(after.substr(caret)))
        return std::nullopt;
    const std::size_t maxHead = std::min(before.size() - tail, caret);
    std::size_t head = 0;
    while (head < maxHead && before[head] == after[head])
        ++head;
    return Insertion{head, caret};
}

}  // namespace

Kept FieldRules::InsertStart(std::u16string_view head, std::u16string_view inserted, std::u16string_view tail,
                             std::size_t maxBytes, char16_t* out) {
    Kept kept;
    const Fit before = Take(head, maxBytes);
    const Fit after = before.units == head.size() ? Take(tail, maxBytes - before.bytes) : Fit{};
    Fit fit;
    if (before.units != head.size() || after.units != tail.size()) {
        kept.aroundFits = false;
        fit.stop = before.units != head.size() ? before.stop : after.stop;
    } else {
        fit = Take(inserted, maxBytes - before.bytes - after.bytes);
        if (out)
            std::copy_n(inserted.data(), fit.units, out);
    }
    kept.units = fit.units;
    kept.bytes = fit.bytes;
    kept.stop = fit.stop;
    kept.reasons = fit.stop == Refusal::kNone ? 0 : 1u << static_cast<unsigned>(fit.stop);
    return kept;
}

EditOutcome FieldRules::Edit(std::u16string_view before, std::u16string_view after, std::size_t caret, bool editing,
                             std::size_t maxBytes, std::optional<std::u16string_view> given, char16_t* out) {
    EditOutcome outcome;
    if (const auto insertion = FindInsertion(before, after, caret)) {
        const std::u16string_view inserted =
            given ? *given : after.substr(insertion->start, insertion->end - insertion->start);
        // A user's insertion keeps what typing it would; a text the program
        // sets keeps its longest start that fits.
        const std::u16string_view head = after.substr(0, insertion->start), tail = after.substr(insertion->end);
        const Kept kept = editing ? Insert(head, inserted, tail, maxBytes, out ? out + insertion->start : nullptr)
                                  : InsertStart(head, inserted, tail, maxBytes, out ? out + insertion->start : nullptr);
        if (kept.reasons == 0 && !given)
            return outcome;
        outcome.kept = kept;
        outcome.tell = editing && kept.reasons != 0;
        if (kept.units == 0 && editing) {
            outcome.action = EditOutcome::Action::kRefuse;
            return outcome;
        }
        // A new text keeps its start and end when they, which came from a
        // text that fit, still fit themselves.
        if (kept.aroundFits) {
            outcome.action = EditOutcome::Action::kRewrite;
            outcome.start = insertion->start;
            outcome.end = insertion->end;
            outcome.caret = insertion->start + kept.units;
            return outcome;
        }
        outcome.kept = Kept{};
        outcome.tell = false;
    }
    // Not an insertion into the text seen last: an edit is refused whole;
    // a new text is cut to its longest start that fits.
    const Fit whole = Take(after, maxBytes);
    if (whole.stop == Refusal::kNone)
        return outcome;
    outcome.kept.stop = whole.stop;
    outcome.kept.reasons = 1u << static_cast<unsigned>(whole.stop);
    if (editing) {
        outcome.tell = true;
        outcome.action = EditOutcome::Action::kRefuse;
        return outcome;
    }
    outcome.action = EditOutcome::Action::kRewrite;
    outcome.start = outcome.caret = whole.units;
    outcome.end = after.size();
    return outcome;
}

}  // namespace kelvaro
