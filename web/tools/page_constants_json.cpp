// Writes the numbers the page's build takes from C++ headers as JSON objects
// of name and value, in the headers' order, for web/assemble.py: the module's
// contract with its loader (contract.h, the loader's KELVARO_CONTRACT) and
// how long the window's passing signs wait and stay (kelvaro/sign_timings.h,
// the page's hints and refusal tip). Each header defines its constants from
// one list, which this takes whole, so no constant can be left out.
//
//   kelvaro_page_constants_json CONTRACT.json SIGN_TIMINGS.json
#include <cstddef>
#include <cstdio>
#include <string>

#include "contract.h"
#include "kelvaro/sign_timings.h"

namespace {

struct Constant {
    const char* name;
    int value;
};

// Each entry's value is the header's constant itself, as C++ sees it.
#define KELVARO_CONTRACT_ENTRY(name, value) {#name, kelvaro::web::name},
constexpr Constant kContract[] = {KELVARO_WEB_CONTRACT(KELVARO_CONTRACT_ENTRY)};
#undef KELVARO_CONTRACT_ENTRY
#define KELVARO_SIGN_TIMING_ENTRY(name, ms) {#name, kelvaro::name},
constexpr Constant kSignTimings[] = {KELVARO_SIGN_TIMINGS(KELVARO_SIGN_TIMING_ENTRY)};
#undef KELVARO_SIGN_TIMING_ENTRY

template <std::size_t N>
bool Write(const char* path, const Constant (&constants)[N]) {
    std::string json = "{\n";
    for (std::size_t i = 0; i < N; ++i)
        json += std::string(" \"") + constants[i].name + "\": " + std::to_string(constants[i].value) +
                (i + 1 < N ? ",\n" : "\n");
    json += "}\n";
    std::FILE* out = std::fopen(path, "w");
    if (!out || std::fputs(json.c_str(), out) < 0 || std::fclose(out) != 0) {
        std::perror(path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: kelvaro_page_constants_json CONTRACT.json SIGN_TIMINGS.json\n", stderr);
        return 2;
    }
    return Write(argv[1], kContract) && Write(argv[2], kSignTimings) ? 0 : 1;
}
