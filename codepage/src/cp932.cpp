// The iconv implementation of cp932.h.
#include "kelvaro/cp932.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "kelvaro/iconv.h"
#include "kelvaro/wipe.h"

namespace kelvaro {
namespace {

constexpr const char* kCodePage = "CP932";
// char16_t in memory, so that a UTF-16 buffer goes to iconv as it is.
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr const char* kUtf8 = "UTF-8";

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

}  // namespace

struct Utf16Cp932Encoder::State {
    Iconv iconv{kCodePage, kUtf16};
};

struct Utf8Cp932Encoder::State {
    Iconv iconv{kCodePage, kUtf8};
};

Utf16Cp932Encoder::Utf16Cp932Encoder() : state_(std::make_unique<State>()) {}
Utf16Cp932Encoder::Utf16Cp932Encoder(OpenLater) {}
Utf16Cp932Encoder::~Utf16Cp932Encoder() = default;

void Utf16Cp932Encoder::Open() {
    if (!state_)
        state_ = std::make_unique<State>();
}

bool Utf16Cp932Encoder::IsOpen() const { return state_ != nullptr; }

void Utf16Cp932Encoder::Scrub() noexcept {
    if (state_)
        state_->iconv.Scrub();
}

std::optional<std::string> Utf16Cp932Encoder::Encode(std::u16string_view text) {
    // Code page 932 has nothing outside the BMP; a surrogate, paired or not,
    // never has a code.
    if (std::any_of(text.begin(), text.end(), IsSurrogate))
        return std::nullopt;
    Open();
    std::string_view in(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    std::string out;
    if (state_->iconv.Convert(in, out) != Iconv::Result::kDone)
        return std::nullopt;
    return out;
}

std::size_t Utf16Cp932Encoder::EncodeChar(char16_t c, char out[2]) {
    if (IsSurrogate(c))
        return 0;
    Open();
    std::string_view in(reinterpret_cast<const char*>(&c), sizeof c);
    // Room for the longest code, so that Convert never allocates per key.
    char buffer[8];
    std::string_view rest = in;
    const std::size_t n = state_->iconv.ConvertInto(rest, buffer, sizeof buffer);
    const bool one = n != 0 && n <= 2 && rest.empty();
    if (one) {
        out[0] = buffer[0];
        if (n == 2)
            out[1] = buffer[1];
    }
    // A character of a keyword.
    kelvaro::WipeBytes(buffer, sizeof buffer);
    return one ? n : 0;
}

std::size_t Utf16Cp932Encoder::EncodeRun(std::u16string_view& text, char* out, std::size_t size) noexcept {
    // Opened before by whoever can take its failure; here a failure ends
    // the program rather than give a wrong code.
    Open();
    const std::size_t units =
        static_cast<std::size_t>(std::find_if(text.begin(), text.end(), IsSurrogate) - text.begin());
    std::string_view in(reinterpret_cast<const char*>(text.data()), units * sizeof(char16_t));
    char* dst = out;
    std::size_t left = size;
    if (state_->iconv.ConvertPiece(in, dst, left) != Iconv::Piece::kReplaced) {
        text.remove_prefix(units - in.size() / sizeof(char16_t));
        return size - left;
    }
    // Some iconv replaces instead of refusing: find the character one by one.
    std::size_t written = 0;
    std::size_t taken = 0;
    for (; taken < units; ++taken) {
        char code[2];
        const std::size_t n = EncodeChar(text[taken], code);
        const bool fits = n != 0 && n <= size - written;
        if (fits)
            std::memcpy(out + written, code, n);
        kelvaro::WipeBytes(code, sizeof code);
        if (!fits)
            break;
        written += n;
    }
    text.remove_prefix(taken);
    return written;
}

Utf8Cp932Encoder::Utf8Cp932Encoder() : state_(std::make_unique<State>()) {}
Utf8Cp932Encoder::~Utf8Cp932Encoder() = default;

void Utf8Cp932Encoder::Scrub() noexcept { state_->iconv.Scrub(); }

std::optional<std::string> Utf8Cp932Encoder::Encode(std::string_view text) {
    std::string out;
    if (state_->iconv.Convert(text, out) != Iconv::Result::kDone)
        return std::nullopt;
    return out;
}

std::u16string Cp932ToUtf16(std::string_view bytes) {
    Iconv fromCodePage(kUtf16, kCodePage);
    std::string utf16;
    // Room for every unit and replacement: the bytes may be a keyword's.
    utf16.reserve(bytes.size() * 2 + 16);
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
    std::u16string text(utf16.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), utf16.data(), utf16.size());
    utf16.resize(utf16.capacity());
    kelvaro::WipeBytes(utf16.data(), utf16.size());
    fromCodePage.Scrub();
    return text;
}

}  // namespace kelvaro
