// The table implementation of Utf16Cp932Encoder (cp932.h), for where the C
// library has no CP932: a lookup built once from the table the build
// generated from the C library's CP932 on the build machine, so that both give
// the same code for every character.
#include <array>
#include <cstdint>
#include <stdexcept>

#include "cp932_table_data.h"
#include "kelvaro/cp932.h"
#include "kelvaro/wipe.h"

namespace kelvaro {
namespace {

// Each BMP character's code plus one; 0 for none.
using Lookup = std::array<std::uint16_t, 0x10000>;

class Reader {
public:
    bool done() const { return at_ >= cp932_table::kDataSize; }
    unsigned long Number() {
        unsigned long value = 0;
        for (unsigned shift = 0; !done(); shift += 7) {
            const unsigned char byte = cp932_table::kData[at_++];
            value |= static_cast<unsigned long>(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        return value;
    }
    long Signed() {
        const unsigned long folded = Number();
        return folded % 2 == 0 ? static_cast<long>(folded / 2) : -static_cast<long>(folded / 2) - 1;
    }

private:
    std::size_t at_ = 0;
};

void Build(Lookup& lookup) {
    Reader in;
    std::size_t entries = 0;
    auto put = [&](unsigned long character, unsigned long code) {
        if (character > 0xFFFF || code == 0xFFFF || lookup[character] != 0)
            throw std::runtime_error("the code page 932 table is malformed");
        lookup[character] = static_cast<std::uint16_t>(code + 1);
        ++entries;
    };
    for (unsigned long shared = in.Number(); shared > 0; --shared) {
        const unsigned long character = in.Number();
        put(character, in.Number());
    }
    unsigned long slot = 0;  // the next slot
    long character = 0;      // the character after the last one placed
    while (!in.done()) {
        const unsigned long token = in.Number();
        const unsigned long n = token / 3 + 1;
        for (unsigned long i = 0; i < n && token % 3 != 2; ++i, ++slot) {
            const unsigned code = cp932_table::SlotCode(static_cast<unsigned>(slot));
            if (slot != 0 && code == 0)
                throw std::runtime_error("the code page 932 table is malformed");
            if (token % 3 == 1)
                character += in.Signed();
            put(static_cast<unsigned long>(character++), code);
        }
        if (token % 3 == 2)
            slot += n;
    }
    if (entries != cp932_table::kEntries)
        throw std::runtime_error("the code page 932 table is malformed");
}

const Lookup& Table() {
    static Lookup lookup;
    static bool built = false;
    if (!built) {
        Build(lookup);
        built = true;
    }
    return lookup;
}

}  // namespace

// The table is the whole state, shared by every encoder.
struct Utf16Cp932Encoder::State {};

Utf16Cp932Encoder::Utf16Cp932Encoder() { Table(); }
// The table is built at its first use anyway.
Utf16Cp932Encoder::Utf16Cp932Encoder(OpenLater) {}
Utf16Cp932Encoder::~Utf16Cp932Encoder() = default;

void Utf16Cp932Encoder::Open() { Table(); }
bool Utf16Cp932Encoder::IsOpen() const { return true; }

// The table keeps nothing of the texts it encodes.
void Utf16Cp932Encoder::Scrub() noexcept {}

std::optional<std::string> Utf16Cp932Encoder::Encode(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        char code[2];
        const std::size_t n = EncodeChar(c, code);
        if (n == 0) {
            Wipe(out);  // the codes of a keyword's start
            return std::nullopt;
        }
        out.append(code, n);
    }
    return out;
}

std::size_t Utf16Cp932Encoder::EncodeChar(char16_t c, char out[2]) {
    // Surrogates have no entry, paired or not.
    const unsigned value = Table()[c];
    if (value == 0)
        return 0;
    const unsigned code = value - 1;
    if (code < 0x100) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    return 2;
}

std::size_t Utf16Cp932Encoder::EncodeRun(std::u16string_view& text, char* out, std::size_t size) noexcept {
    std::size_t written = 0;
    std::size_t units = 0;
    for (; units < text.size(); ++units) {
        char code[2];
        const std::size_t n = EncodeChar(text[units], code);
        if (n == 0 || n > size - written)
            break;
        for (std::size_t i = 0; i < n; ++i)
            out[written++] = code[i];
    }
    text.remove_prefix(units);
    return written;
}

}  // namespace kelvaro
