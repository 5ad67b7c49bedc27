// Writes the code page 932 table for builds whose C library has no CP932
// (WebAssembly): the code of every BMP character as the C library's iconv
// gives it on the build machine, in the form cp932_table_data.h describes.
//   make_cp932_table OUTPUT.cpp          the table as a C++ source
//   make_cp932_table --list OUTPUT.txt   a "character code" line (hex) for
//                                        every character that has a code
//   make_cp932_table --decode OUTPUT.cpp the other way, for builds that also
//                                        turn codes back into text (Windows):
//                                        the character of every single byte
//                                        and of every double-byte code, as
//                                        cp932_decode_data.h describes
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "../src/cp932_decode_data.h"
#include "../src/cp932_table_data.h"
#include "kelvaro/cp932.h"

namespace {

using kelvaro::cp932_table::SlotCode;

struct Entry {
    unsigned character;
    unsigned code;
};

class Writer {
public:
    void Number(unsigned long value) {
        while (value >= 0x80) {
            out_.push_back(static_cast<unsigned char>(0x80 | (value & 0x7F)));
            value >>= 7;
        }
        out_.push_back(static_cast<unsigned char>(value));
    }
    // Zigzag: 0, -1, 1, -2, ... become 0, 1, 2, 3, ...
    void Signed(long value) {
        Number(value >= 0 ? static_cast<unsigned long>(value) * 2ul : static_cast<unsigned long>(-value) * 2ul - 1);
    }
    const std::vector<unsigned char>& data() const { return out_; }

private:
    std::vector<unsigned char> out_;
};

std::vector<unsigned char> Encode(const std::vector<Entry>& entries, bool& ok) {
    std::map<unsigned, unsigned> slotOfCode;
    for (unsigned slot = 0; SlotCode(slot) != 0 || slot == 0; ++slot)
        slotOfCode[SlotCode(slot)] = slot;

    // Each slot's character: the smallest one with that code; the others are
    // listed apart.
    std::map<unsigned, unsigned> bySlot;
    std::vector<Entry> shared;
    for (const Entry& e : entries) {
        const auto slot = slotOfCode.find(e.code);
        if (slot == slotOfCode.end()) {
            std::fprintf(stderr, "make_cp932_table: code %X of U+%04X is in no slot\n", e.code, e.character);
            ok = false;
            continue;
        }
        if (!bySlot.emplace(slot->second, e.character).second)
            shared.push_back(e);
    }

    Writer w;
    w.Number(shared.size());
    for (const Entry& e : shared) {
        w.Number(e.character);
        w.Number(e.code);
    }
    std::vector<std::pair<unsigned, unsigned>> slots(bySlot.begin(), bySlot.end());
    long slot = -1;
    long character = -1;
    std::size_t i = 0;
    auto at = [&](std::size_t j) { return slots[j]; };
    while (i < slots.size()) {
        if (static_cast<long>(at(i).first) != slot + 1) {
            const long skip = static_cast<long>(at(i).first) - slot - 1;
            w.Number(static_cast<unsigned long>(skip - 1) * 3 + 2);
            slot += skip;
        }
        std::size_t run = 0;
        while (i + run < slots.size() && static_cast<long>(at(i + run).first) == slot + 1 + static_cast<long>(run) &&
               static_cast<long>(at(i + run).second) == character + 1 + static_cast<long>(run))
            ++run;
        if (run > 0) {
            w.Number((run - 1) * 3);
            slot += static_cast<long>(run);
            character += static_cast<long>(run);
            i += run;
            continue;
        }
        // Characters one by one, up to where a run of three or more begins.
        std::size_t n = 0;
        while (i + n < slots.size() && static_cast<long>(at(i + n).first) == slot + 1 + static_cast<long>(n)) {
            if (n > 0 && i + n + 1 < slots.size() && at(i + n).second == at(i + n - 1).second + 1 &&
                at(i + n + 1).second == at(i + n).second + 1 && at(i + n + 1).first == at(i + n).first + 1)
                break;
            ++n;
        }
        w.Number((n - 1) * 3 + 1);
        for (std::size_t j = 0; j < n; ++j) {
            w.Signed(static_cast<long>(at(i + j).second) - character - 1);
            character = static_cast<long>(at(i + j).second);
        }
        slot += static_cast<long>(n);
        i += n;
    }
    return w.data();
}

// The C library's decoding as two tables, checked against it on every pair
// of bytes: a byte alone that is a character, or a pair that is a code, is
// taken; any other byte becomes U+FFFD and decoding goes on after it.
int WriteDecode(const char* path) {
    using kelvaro::cp932_decode::kNone;
    std::vector<char16_t> single(256, kNone), pairs(kelvaro::cp932_decode::kDoubleSlots, kNone);
    for (unsigned b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const std::u16string text = kelvaro::Cp932ToUtf16(std::string_view(&byte, 1));
        if (text.size() == 1 && text[0] != kNone)
            single[b] = text[0];
    }
    auto model = [&](std::string_view bytes) {
        std::u16string out;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const unsigned b = static_cast<unsigned char>(bytes[i]);
            const int slot = i + 1 < bytes.size() ? kelvaro::cp932_decode::DoubleSlot(b, static_cast<unsigned char>(bytes[i + 1])) : -1;
            if (slot >= 0 && pairs[static_cast<std::size_t>(slot)] != kNone) {
                out.push_back(pairs[static_cast<std::size_t>(slot)]);
                ++i;
            } else {
                out.push_back(single[b]);
            }
        }
        return out;
    };
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned t = 0; t < 256; ++t) {
            const char bytes[2] = {static_cast<char>(b), static_cast<char>(t)};
            const std::u16string text = kelvaro::Cp932ToUtf16(std::string_view(bytes, 2));
            const int slot = kelvaro::cp932_decode::DoubleSlot(b, t);
            if (text.size() == 1 && text[0] != kNone && single[b] == kNone && slot >= 0)
                pairs[static_cast<std::size_t>(slot)] = text[0];
        }
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned t = 0; t < 256; ++t) {
            const char bytes[3] = {static_cast<char>(b), static_cast<char>(t), 'A'};
            for (std::size_t n = 1; n <= 3; ++n)
                if (kelvaro::Cp932ToUtf16(std::string_view(bytes, n)) != model(std::string_view(bytes, n))) {
                    std::fprintf(stderr, "make_cp932_table: the C library decodes %02X %02X otherwise than the tables\n", b, t);
                    return 1;
                }
        }
    FILE* out = std::fopen(path, "w");
    if (!out) {
        std::perror(path);
        return 1;
    }
    std::fprintf(out,
                 "// Generated by make_cp932_table --decode from the C library's CP932; not to be edited.\n"
                 "#include \"cp932_decode_data.h\"\n\n"
                 "namespace kelvaro::cp932_decode {\n\n"
                 "const char16_t kSingle[256] = {");
    for (std::size_t i = 0; i < single.size(); ++i)
        std::fprintf(out, "%s%u,", i % 16 == 0 ? "\n" : "", static_cast<unsigned>(single[i]));
    std::fprintf(out, "\n};\n\nconst char16_t kDouble[kDoubleSlots] = {");
    for (std::size_t i = 0; i < pairs.size(); ++i)
        std::fprintf(out, "%s%u,", i % 16 == 0 ? "\n" : "", static_cast<unsigned>(pairs[i]));
    std::fprintf(out, "\n};\n\n}  // namespace kelvaro::cp932_decode\n");
    if (std::fclose(out) != 0) {
        std::perror(path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--decode") == 0)
        return WriteDecode(argv[2]);
    const bool list = argc == 3 && std::strcmp(argv[1], "--list") == 0;
    if (argc != 2 && !list) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp | --list OUTPUT.txt | --decode OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    const char* path = argv[argc - 1];

    std::vector<Entry> entries;
    kelvaro::Utf16Cp932Encoder encoder;
    for (unsigned c = 0; c <= 0xFFFF; ++c) {
        char code[2];
        const std::size_t n = encoder.EncodeChar(static_cast<char16_t>(c), code);
        const unsigned first = static_cast<unsigned char>(code[0]);
        if (n == 1)
            entries.push_back({c, first});
        else if (n == 2)
            entries.push_back({c, first << 8 | static_cast<unsigned char>(code[1])});
    }
    if (entries.size() < 7000) {
        std::fprintf(stderr, "make_cp932_table: the C library's CP932 maps only %zu characters\n", entries.size());
        return 1;
    }

    bool ok = true;
    const std::vector<unsigned char> data = list ? std::vector<unsigned char>() : Encode(entries, ok);
    if (!ok)
        return 1;
    FILE* out = std::fopen(path, "w");
    if (!out) {
        std::perror(path);
        return 1;
    }
    if (list) {
        for (const Entry& e : entries)
            std::fprintf(out, "%04X %X\n", e.character, e.code);
    } else {
        std::fprintf(out,
                     "// Generated by make_cp932_table from the C library's CP932; not to be edited.\n"
                     "#include \"cp932_table_data.h\"\n\n"
                     "namespace kelvaro::cp932_table {\n\n"
                     "const std::size_t kEntries = %zu;\n"
                     "const std::size_t kDataSize = %zu;\n"
                     "const unsigned char kData[] = {",
                     entries.size(), data.size());
        for (std::size_t i = 0; i < data.size(); ++i)
            std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n" : "", data[i]);
        std::fprintf(out, "\n};\n\n}  // namespace kelvaro::cp932_table\n");
    }
    if (std::fclose(out) != 0) {
        std::perror(path);
        return 1;
    }
    return 0;
}
