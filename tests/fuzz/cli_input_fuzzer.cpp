// libFuzzer target: kelvaro-cli's input as a script pipes it in, through the
// functions the program calls (the two lines, then each as its field's
// bytes; a Keyword1 the field refuses ends the reading at its line's end),
// checked against a plain model written here: lines split at LF with
// a CR before it dropped, valid UTF-8, no line break or NUL, every character
// in code page 932 (glibc's own converter on the whole text), and the
// fields' byte limits.
#include <iconv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "field_input.h"
#include "fuzz_check.h"
#include "keyword_input.h"

namespace {

// `text` converted whole by a fresh iconv descriptor: the result, or none,
// and whether the converter stopped at an invalid sequence before the end
// (EILSEQ; a sequence only cut short at the end is EINVAL).
struct Converted {
    std::optional<std::string> text;
    bool invalidBeforeEnd = false;
};

Converted Convert(const char* to, const char* from, std::string_view text) {
    iconv_t cd = iconv_open(to, from);
    CHECK(cd != reinterpret_cast<iconv_t>(-1));
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    const std::size_t n = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    Converted result;
    result.invalidBeforeEnd = n == static_cast<std::size_t>(-1) && errno == EILSEQ;
    const bool done = n == 0 && iconv(cd, nullptr, nullptr, &dst, &dstLeft) == 0;
    iconv_close(cd);
    if (done) {
        out.resize(out.size() - dstLeft);
        result.text = std::move(out);
    }
    return result;
}

// What the model expects of one keyword: its bytes, or a refusal.
std::optional<std::string> ModelField(std::string_view line, std::size_t maxBytes) {
    if (!Convert("UTF-32LE", "UTF-8", line).text)
        return std::nullopt;  // no valid UTF-8
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return std::nullopt;
    std::optional<std::string> bytes = Convert("CP932", "UTF-8", line).text;
    if (!bytes || bytes->size() > maxBytes)
        return std::nullopt;
    return bytes;
}

// The model's split: the first two lines, or why there are not two.
struct ModelLines {
    bool read = false;
    std::string_view failedAt;  // "Keyword1" or "Keyword2"
    bool tooLong = false;
    std::size_t used = 0;  // the bytes read, on a failure too
    std::string_view keyword1, keyword2;
};

ModelLines SplitLines(std::string_view input) {
    ModelLines model;
    const char* const start = input.data();
    for (std::string_view name : {std::string_view("Keyword1"), std::string_view("Keyword2")}) {
        // Reading stops at the first byte that settles a refusal: past the
        // capacity, a NUL, an invalid sequence, a byte after a CR but LF.
        std::size_t i = 0;
        for (; i < input.size() && input[i] != '\n'; ++i) {
            const bool afterCr = i > 0 && input[i - 1] == '\r';
            if (afterCr || i == kelvaro::cli::SecretLine::kCapacity || input[i] == '\0' ||
                Convert("UTF-32LE", "UTF-8", input.substr(0, i + 1)).invalidBeforeEnd) {
                model.failedAt = name;
                model.tooLong = !afterCr && i == kelvaro::cli::SecretLine::kCapacity;
                model.used = static_cast<std::size_t>(input.data() - start) + i + 1;
                return model;
            }
        }
        if (i == input.size()) {
            model.failedAt = name;
            model.used = static_cast<std::size_t>(input.data() + i - start);
            return model;
        }
        std::string_view line = input.substr(0, i);
        input.remove_prefix(i + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        (name == "Keyword1" ? model.keyword1 : model.keyword2) = line;
        // A Keyword1 its field refuses ends the reading at its line's end.
        if (name == "Keyword1" && !ModelField(line, kelvaro::kKeyword1MaxBytes)) {
            model.failedAt = name;
            model.used = static_cast<std::size_t>(input.data() - start);
            return model;
        }
    }
    model.read = true;
    return model;
}

// A message may go to a log: one line of plain ASCII, so it can hold no
// character of a keyword beyond ASCII and nothing that acts on a terminal.
void CheckMessage(const std::string& error) {
    CHECK(!error.empty());
    for (unsigned char c : error)
        CHECK(c >= 0x20 && c < 0x7F);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    kelvaro::fuzz::g_input = input;

    // Standard input as a file, read by the program's own function.
    const int fd = memfd_create("keywords", 0);
    CHECK(fd >= 0);
    CHECK(write(fd, data, size) == static_cast<ssize_t>(size));
    CHECK(lseek(fd, 0, SEEK_SET) == 0);
    kelvaro::cli::Keywords keywords;
    std::string error;
    kelvaro::cli::FieldInput fields;
    const kelvaro::cli::ReadStatus status = kelvaro::cli::ReadLines(fd, keywords, fields, error);
    const ModelLines model = SplitLines(input);
    CHECK((status == kelvaro::cli::ReadStatus::kRead) == model.read);
    if (!model.read) {
        // Not a byte past the one that settled the refusal.
        CHECK(lseek(fd, 0, SEEK_CUR) == static_cast<off_t>(model.used));
        close(fd);
        CheckMessage(error);
        CHECK(error.find(model.failedAt) != std::string::npos);
        CHECK((error.find("bytes (standard input was read no further)") != std::string::npos) == model.tooLong);
        return 0;
    }
    // Nothing after the second line was read.
    const std::size_t used = model.keyword2.data() + model.keyword2.size() - input.data();
    const std::size_t rest = input.substr(used).starts_with("\r\n") ? 2 : 1;
    CHECK(lseek(fd, 0, SEEK_CUR) == static_cast<off_t>(used + rest));
    close(fd);
    CHECK(keywords.keyword1.view() == model.keyword1);
    CHECK(keywords.keyword2.view() == model.keyword2);

    kelvaro::cli::SecretString keyword1, keyword2;
    const bool converted = kelvaro::cli::KeywordsToFieldBytes(fields, keywords.keyword1.view(),
                                                              keywords.keyword2.view(), keyword1, keyword2, error);
    const std::optional<std::string> expected1 = ModelField(model.keyword1, kelvaro::kKeyword1MaxBytes);
    const std::optional<std::string> expected2 = ModelField(model.keyword2, kelvaro::kKeyword2MaxBytes);
    CHECK(converted == (expected1 && expected2));
    if (converted) {
        CHECK(keyword1.view() == *expected1);
        CHECK(keyword2.view() == *expected2);
        return 0;
    }
    CheckMessage(error);
    CHECK(error.starts_with(expected1 ? "Keyword2" : "Keyword1"));
    // The position named lies within the keyword (1-based, in characters).
    const std::size_t at = error.find("character ");
    CHECK(at != std::string::npos);
    const std::size_t position = std::stoul(error.substr(at + 10));
    const std::string_view refused = expected1 ? model.keyword2 : model.keyword1;
    CHECK(position >= 1 && position <= refused.size());
    return 0;
}
