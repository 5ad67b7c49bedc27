#include "field_text.h"

#include <QLineEdit>

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace kelvaro {
namespace {

constexpr const char* kCodePage = "CP932";
// QString's own layout, so that its buffer goes to iconv as it is.
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// An iconv conversion descriptor, closed on destruction.
class Iconv {
public:
    enum class Result { kDone, kNoCode, kCutShort };

    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == kFailed)
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts `in` from the initial state, appending to `out`, and flushes
    // the final state. Stops at the first input that has no equivalent
    // (kNoCode) or ends in the middle of a character (kCutShort), leaving
    // `in` at that point and `out` with what was converted before it.
    Result Convert(std::string_view& in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // iconv's prototype takes the input as char**; it only reads it.
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        std::size_t used = out.size();
        // One output byte per input byte to start with; grows on E2BIG.
        out.resize(used + in.size() + 8);
        bool flushing = false;
        for (;;) {
            char* dst = out.data() + used;
            std::size_t dstLeft = out.size() - used;
            const std::size_t n = flushing ? iconv(cd_, nullptr, nullptr, &dst, &dstLeft)
                                           : iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            const int error = errno;
            used = static_cast<std::size_t>(dst - out.data());
            if (n == static_cast<std::size_t>(-1) && error == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            in = std::string_view(src, srcLeft);
            if (n == static_cast<std::size_t>(-1)) {
                out.resize(used);
                return error == EINVAL ? Result::kCutShort : Result::kNoCode;
            }
            // A positive count means characters were replaced by something
            // else (some iconv implementations do that instead of EILSEQ).
            if (n > 0) {
                out.resize(used);
                return Result::kNoCode;
            }
            if (flushing)
                break;
            flushing = true;
        }
        out.resize(used);
        return Result::kDone;
    }

private:
    static inline const iconv_t kFailed = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
    iconv_t cd_;
};

std::optional<std::string> Encode(Iconv& toCodePage, QStringView text) {
    // Code page 932 has nothing outside the BMP; a surrogate, paired or not,
    // never has a code.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }))
        return std::nullopt;
    std::string_view in(reinterpret_cast<const char*>(text.utf16()),
                        static_cast<std::size_t>(text.size()) * sizeof(char16_t));
    std::string out;
    if (toCodePage.Convert(in, out) != Iconv::Result::kDone)
        return std::nullopt;
    return out;
}

// Bytes of `text`, or -1.
qsizetype EncodedLength(Iconv& toCodePage, QStringView text) {
    const auto bytes = Encode(toCodePage, text);
    return bytes ? static_cast<qsizetype>(bytes->size()) : -1;
}

// Bytes of `text` in a one-line field, or -1. A line break has a code but
// no place in one line: a pasted text ends at its first line, as a
// keyword copied with its line's end must not silently gain a byte. A NUL
// ends a pasted text too: a field shows it as a blank, so it would make a
// password from bytes the user can neither see nor type again.
qsizetype FieldLength(Iconv& toCodePage, QStringView text) {
    if (text.contains(u'\n') || text.contains(u'\r') || text.contains(u'\0'))
        return -1;
    return EncodedLength(toCodePage, text);
}

// The number of UTF-16 units at the start of `text` that a field takes
// within `budget` bytes, stopping at the first character it does not.
qsizetype FittingLength(Iconv& toCodePage, QStringView text, qsizetype budget) {
    qsizetype units = 0;
    for (; units < text.size(); ++units) {
        const qsizetype bytes = FieldLength(toCodePage, text.mid(units, 1));
        if (bytes < 0 || bytes > budget)
            break;
        budget -= bytes;
    }
    return units;
}

qsizetype Budget(int maxBytes) {
    return maxBytes > 0 ? maxBytes : std::numeric_limits<qsizetype>::max();
}

bool Fits(Iconv& toCodePage, QStringView text, int maxBytes) {
    const qsizetype bytes = FieldLength(toCodePage, text);
    return bytes >= 0 && bytes <= Budget(maxBytes);
}

// Where an edit put new text: after[start, end) is new, the rest of `after`
// is the start and the end of `before`. The edit leaves the cursor right
// after what it inserted, which fixes `end`; the part after the cursor must
// be the end of `before`.
struct Insertion {
    qsizetype start;
    qsizetype end;
};

std::optional<Insertion> FindInsertion(const QString& before, const QString& after, qsizetype cursor) {
    if (cursor < 0 || cursor > after.size())
        return std::nullopt;
    const qsizetype tail = after.size() - cursor;
    if (tail > before.size() || !before.endsWith(QStringView(after).mid(cursor)))
        return std::nullopt;
    const qsizetype maxHead = std::min(before.size() - tail, cursor);
    qsizetype head = 0;
    while (head < maxHead && before[head] == after[head])
        ++head;
    return Insertion{head, cursor};
}

}  // namespace

std::optional<std::string> ToCp932(const QString& text) {
    Iconv toCodePage(kCodePage, kUtf16);
    return Encode(toCodePage, text);
}

QString FromCp932(std::string_view bytes) {
    Iconv fromCodePage(kUtf16, kCodePage);
    std::string utf16;
    for (;;) {
        const Iconv::Result result = fromCodePage.Convert(bytes, utf16);
        if (result == Iconv::Result::kDone)
            break;
        const char16_t replacement = 0xFFFD;
        utf16.append(reinterpret_cast<const char*>(&replacement), sizeof replacement);
        // A lead byte at the very end has nothing left to pair with; any
        // other bad byte is skipped alone and decoding goes on after it.
        if (result == Iconv::Result::kCutShort || bytes.empty())
            break;
        bytes.remove_prefix(1);
    }
    QString text(static_cast<qsizetype>(utf16.size() / sizeof(char16_t)), Qt::Uninitialized);
    std::memcpy(text.data(), utf16.data(), utf16.size());
    return text;
}

std::string FieldBytes(const QLineEdit& edit) {
    auto bytes = ToCp932(edit.text());
    if (!bytes)
        throw std::runtime_error("field '" + edit.objectName().toStdString()
                                 + "' holds a character code page 932 cannot represent");
    return std::move(*bytes);
}

ByteLimitValidator::ByteLimitValidator(int maxBytes, QLineEdit* edit)
    : QValidator(edit), maxBytes_(maxBytes), edit_(edit) {
    if (edit) {
        last_ = edit->text();
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { last_ = text; });
    }
}

QValidator::State ByteLimitValidator::validate(QString& text, int& pos) const {
    Iconv toCodePage(kCodePage, kUtf16);
    if (Fits(toCodePage, text, maxBytes_))
        return Acceptable;

    // An edit (typing, paste, drop, input method, QLineEdit::insert) that
    // gets Invalid is undone by the line edit, its undo history intact, and
    // it leaves the edit modified. setText leaves it unmodified and would
    // keep a text found Invalid, so that one is always rewritten. (An edit
    // that happens to leave it unmodified, after setModified(false) and
    // undo, is rewritten too, which also ends within the limit.) Rewriting
    // makes the line edit drop its undo history, so it is only done when
    // part of the insertion is kept.
    const bool editing = edit_ && edit_->isModified();

    const auto insertion = FindInsertion(last_, text, pos);
    if (insertion) {
        const QStringView head = QStringView(text).left(insertion->start);
        const QStringView tail = QStringView(text).mid(insertion->end);
        const qsizetype headBytes = FieldLength(toCodePage, head);
        const qsizetype tailBytes = FieldLength(toCodePage, tail);
        const qsizetype budget = Budget(maxBytes_);
        if (headBytes >= 0 && tailBytes >= 0 && headBytes <= budget - tailBytes) {
            const QStringView inserted =
                QStringView(text).mid(insertion->start, insertion->end - insertion->start);
            const qsizetype kept = FittingLength(toCodePage, inserted, budget - headBytes - tailBytes);
            if (kept == 0 && editing)
                return Invalid;
            text.remove(insertion->start + kept, inserted.size() - kept);
            pos = static_cast<int>(insertion->start + kept);
            return Acceptable;
        }
    }
    // Not an insertion into the text seen last. An edit is refused whole;
    // a new text is cut to its longest start that fits.
    if (editing)
        return Invalid;
    text.truncate(FittingLength(toCodePage, text, Budget(maxBytes_)));
    pos = static_cast<int>(text.size());
    return Acceptable;
}

void LimitFieldBytes(QLineEdit* edit, int maxBytes) {
    auto* previous = qobject_cast<const ByteLimitValidator*>(edit->validator());
    auto* validator = new ByteLimitValidator(maxBytes, edit);
    edit->setValidator(validator);
    if (previous && previous->parent() == edit)
        delete previous;

    Iconv toCodePage(kCodePage, kUtf16);
    QString text = edit->text();
    text.truncate(FittingLength(toCodePage, text, Budget(maxBytes)));
    // setText clears the undo history even when the text stays the same.
    edit->setText(text);
}

}  // namespace kelvaro
