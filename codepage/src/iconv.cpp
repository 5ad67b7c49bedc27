#include "kelvaro/iconv.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace kelvaro {
namespace {

const iconv_t kFailed = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

}  // namespace

Iconv::Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == kFailed)
        throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
}

Iconv::~Iconv() { iconv_close(cd_); }

Iconv::Result Iconv::Convert(std::string_view& in, std::string& out) {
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

std::size_t Iconv::ConvertInto(std::string_view& in, char* out, std::size_t size) noexcept {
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

}  // namespace kelvaro
