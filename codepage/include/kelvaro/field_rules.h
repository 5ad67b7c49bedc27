// What a field takes of a text, the one rule the window, kelvaro-cli and the
// web page apply: the same text gives the same bytes, or the same refusal,
// in every front, so the same keywords give the same password everywhere.
//
// A field holds one line of code page 932 text within a byte limit (a
// double-byte character counts two). Texts arrive as UTF-16, the form Qt
// and JavaScript keep them in; a surrogate pair is one character.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kelvaro/cp932.h"
#include "kelvaro/field_table.h"

namespace kelvaro {

// The fields' limits (kKeyword1MaxBytes, ...) and the reasons a field stops
// (Refusal) are the field table's.

// The start of a text that a field takes: `units` UTF-16 units making
// `bytes` code page 932 bytes. `stop` says why it ends there, and
// `character` is the 0-based position, counted in characters, of the
// character it stopped at (the text's character count when it took all).
struct Fit {
    std::size_t units = 0;
    std::size_t bytes = 0;
    Refusal stop = Refusal::kNone;
    std::size_t character = 0;
};

// A field's whole text as bytes, or why it cannot be one.
struct FieldBytes {
    std::optional<std::string> bytes;  // set when `refusal` is kNone
    Refusal refusal = Refusal::kNone;
    std::size_t character = 0;  // 0-based position of the first refused character
};

// What a field keeps of an insertion (see FieldRules::Insert).
struct Kept {
    std::size_t units = 0;  // UTF-16 units kept of the insertion
    std::size_t bytes = 0;  // their code page 932 bytes
    // Head and tail fit by themselves; when they do not, nothing is kept and
    // `stop` says why.
    bool aroundFits = true;
    Refusal stop = Refusal::kNone;  // the first reason something was left out
    unsigned reasons = 0;           // 1 << reason for each reason something was left out
    std::size_t leftOut = 0;        // characters left out (up to the one that says why the rest is)
    // The first few different characters left out for want of a code, for
    // a message that names them: each one UTF-16 unit, or a surrogate pair.
    static constexpr std::size_t kNamed = 4;
    struct Character {
        std::array<char16_t, 2> units{};
        std::size_t size = 0;
        std::u16string_view view() const { return {units.data(), size}; }
    };
    std::array<Character, kNamed> noCode{};
    std::size_t noCodeCount = 0;

    bool Left(Refusal why) const { return (reasons & (1u << static_cast<unsigned>(why))) != 0; }
};

// How many UTF-16 units of a text inserted between `around` units a field
// of `maxBytes` bytes looks at: a field holds at most `maxBytes`
// characters, and may leave out as many more (characters without a code)
// and still fill up, plus one to know whether something was left out past
// the limit. A front cuts a paste to this before it copies or converts it.
constexpr std::size_t InsertionUnitsSeen(std::size_t maxBytes, std::size_t around) {
    if (maxBytes >= kNoByteLimit / 4)
        return kNoByteLimit;
    const std::size_t seen = 2 * maxBytes + 1;
    return seen > around ? seen - around : 0;
}

// What a field makes of an edit (see FieldRules::Edit).
struct EditOutcome {
    enum class Action {
        kAccept,   // the edit stands as made
        kRefuse,   // the edit is undone whole: the field keeps its text
        kRewrite,  // the field's text becomes after[0, start) + the kept units + after[end, ...)
    };
    Action action = Action::kAccept;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t caret = 0;  // for kRewrite: the caret after it
    // Whether the user is to be told that something was left out, and
    // what: `kept.reasons`, and the characters without a code in
    // `kept.noCode`.
    bool tell = false;
    Kept kept;
};

// Holds one encoder, so that a field checks every key without opening a
// converter. Construction throws when the code page is unavailable; no
// other member throws but for memory exhaustion.
class FieldRules {
public:
    FieldRules() = default;
    // The code page opened at the first character that is not ASCII (ASCII
    // is its own code, so a text of ASCII gives the same bytes either way):
    // Take, ToFieldBytes, Insert and Edit throw std::runtime_error there
    // when it is unavailable. For a program that may need no more.
    explicit FieldRules(Utf16Cp932Encoder::OpenLater later) : encoder_(later) {}
    // Opens the code page now, if it is not open yet: throws as construction does.
    void Open() { encoder_.Open(); }

    // The longest start of `text` the field takes within `budget` bytes:
    // character by character, up to the first line break, NUL, character
    // without a code, or character that would pass the budget.
    Fit Take(std::u16string_view text, std::size_t budget);

    // The whole text as the field's bytes, or the first character that makes
    // it fail. A text past the limit fails at the first character that does
    // not fit. For keywords: no copy of the text is left behind, in this
    // object's converter, on the stack or in freed memory, but the result.
    FieldBytes ToFieldBytes(std::u16string_view text, std::size_t maxBytes);

    // Overwrites what the converter keeps of the texts that Take and Insert
    // looked at (they leave it, to stay quick for every key).
    void Scrub() noexcept { encoder_.Scrub(); }

    // An insertion (a typed character, a paste, a drop, an input method's
    // commit) between `head` and `tail`, which stay: what of `inserted` the
    // field keeps, as typing its characters one by one would keep them. A
    // line break or a NUL ends it; a character without a code, or one that
    // would pass the bytes head and tail leave free, is left out and the
    // rest still taken; once the field is full, the next character says why
    // the rest is left out, and nothing after it is looked at. The kept
    // units go to `out` when given (room for inserted.size() units; it may
    // be where `inserted` is, as each unit is written no later than read).
    // When head and tail alone do not fit (or hold a refused character),
    // nothing is kept.
    Kept Insert(std::u16string_view head, std::u16string_view inserted, std::u16string_view tail, std::size_t maxBytes,
                char16_t* out = nullptr);

    // The one rule of an edit, for every front: `before` is the text the
    // field held (one it takes), `after` the text an edit made of it, the
    // caret at `caret`. The new text is found as what lies between the
    // start and the end of `before` that stay, the caret right after it;
    // `given`, when set, is the insertion as it came (a drop, before the
    // toolkit made it one line), judged in its place. An insertion is
    // kept as Insert keeps it, its kept units written to `out`, a buffer
    // laid out as `after`, at the insertion's place (`out` may be `after`'s
    // own units; room for `given` there when it is set). When nothing
    // of it is kept, or the edit is no insertion, a user's edit
    // (`editing`) is refused whole. A text set by the program keeps the
    // longest start of its new part that the field takes (and its start and
    // end around it, when they fit), or else the longest start of itself.
    EditOutcome Edit(std::u16string_view before, std::u16string_view after, std::size_t caret, bool editing,
                     std::size_t maxBytes, std::optional<std::u16string_view> given = std::nullopt,
                     char16_t* out = nullptr);

private:
    // Insert for a text the program sets: its longest start that fits.
    Kept InsertStart(std::u16string_view head, std::u16string_view inserted, std::u16string_view tail,
                     std::size_t maxBytes, char16_t* out);

    Utf16Cp932Encoder encoder_;
};

}  // namespace kelvaro
