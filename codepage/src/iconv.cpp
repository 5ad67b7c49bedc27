#include "kelvaro/iconv.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "kelvaro/wipe.h"

namespace kelvaro {
namespace {

const iconv_t kFailed = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

// `out` grown to `size` bytes, its old buffer wiped: a string that grows
// leaves a copy of what it held in freed memory.
void GrowWiping(std::string& out, std::size_t size) {
    std::string bigger;
    bigger.reserve(size);
    bigger.assign(out.data(), out.size());
    bigger.resize(size);
    out.resize(out.capacity());
    kelvaro::WipeBytes(out.data(), out.size());
    out.swap(bigger);
}

}  // namespace

Iconv::Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == kFailed)
        throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
}

Iconv::~Iconv() { iconv_close(cd_); }

Iconv::Result Iconv::Convert(std::string_view& in, std::string& out) {
    dirty_ = std::max(dirty_, in.size());
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // iconv's prototype takes the input as char**; it only reads it.
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = out.size();
    // One output byte per input byte to start with; grows on E2BIG.
    if (used + in.size() + 8 > out.capacity())
        GrowWiping(out, used + in.size() + 8);
    else
        out.resize(used + in.size() + 8);
    bool flushing = false;
    for (;;) {
        char* dst = out.data() + used;
        std::size_t dstLeft = out.size() - used;
        const std::size_t n =
            flushing ? iconv(cd_, nullptr, nullptr, &dst, &dstLeft) : iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
        const int error = errno;
        used = static_cast<std::size_t>(dst - out.data());
        if (n == static_cast<std::size_t>(-1) && error == E2BIG) {
            GrowWiping(out, out.size() * 2);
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

std::size_t Iconv::ConvertInto(std::string_view& in, char* out, std::size_t size) noexcept {
    dirty_ = std::max(dirty_, in.size());
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out;
    std::size_t dstLeft = size;
    const std::size_t n = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
    in = std::string_view(src, srcLeft);
    // A positive count means characters were replaced by something else.
    if (n != 0 || iconv(cd_, nullptr, nullptr, &dst, &dstLeft) != 0)
        return 0;
    return static_cast<std::size_t>(dst - out);
}

Iconv::Piece Iconv::ConvertPiece(std::string_view& in, char*& out, std::size_t& size) noexcept {
    dirty_ = std::max(dirty_, in.size());
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    const std::size_t n = iconv(cd_, &src, &srcLeft, &out, &size);
    const int error = errno;
    in = std::string_view(src, srcLeft);
    if (n != static_cast<std::size_t>(-1))
        // A positive count: something was replaced, and nothing says where.
        return n == 0 ? Piece::kDone : Piece::kReplaced;
    return error == E2BIG ? Piece::kFull : error == EINVAL ? Piece::kCutShort : Piece::kNoCode;
}

void Iconv::Scrub() noexcept {
    if (dirty_ == 0)
        return;
    // In one call: each call fills the library's buffers from their start,
    // and NUL converts in every encoding a locale or a field uses. A line of
    // kelvaro-cli, or a field, fits the buffers here; longer texts allocate.
    static const char kZeros[1024] = {};
    char room[4 * sizeof kZeros + 16];
    std::string zeros;
    std::string out;
    const char* src = kZeros;
    char* dst = room;
    std::size_t dstLeft = sizeof room;
    if (dirty_ > sizeof kZeros) {
        try {
            zeros.assign(dirty_, '\0');
            out.assign(dirty_ * 4 + 16, '\0');
            src = zeros.data();
            dst = out.data();
            dstLeft = out.size();
        } catch (const std::bad_alloc&) {
            dirty_ = sizeof kZeros;  // as much as can be done
        }
    }
    std::size_t srcLeft = dirty_;
    char* in = const_cast<char*>(src);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    iconv(cd_, &in, &srcLeft, &dst, &dstLeft);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    dirty_ = 0;
}

}  // namespace kelvaro
