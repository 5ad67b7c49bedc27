// Writes the code page 932 table for builds whose C library has no CP932
// (WebAssembly): the code of every BMP character as the C library's iconv
// gives it on the build machine, in the form cp932_table_data.h describes.
//   make_cp932_table OUTPUT.cpp          the table as a C++ source
//   make_cp932_table --list OUTPUT.txt   a "character code" line (hex) for
//                                        every character that has a code
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
    const bool list = argc == 3 && std::strcmp(argv[1], "--list") == 0;
    if (argc != 2 && !list) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp | --list OUTPUT.txt\n", argv[0]);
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
