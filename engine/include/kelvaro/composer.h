// Turning draws of the generator into a password, and the random password.
#pragma once

#include <cstdint>
#include <string>

#include "kelvaro/pwd_random.h"
#include "kelvaro/settings.h"

namespace kelvaro {

// Maps one draw (0..32767) to a position in a pool. The plain rule is draw
// mod n, n the pool's size; the scaled rule multiplies the draw by a 32-bit
// factor with wrap-around first and takes the magnitude of the signed product.
// With the factor 1 the two agree, since a draw never exceeds 15 bits.
class IndexRule {
public:
    static constexpr IndexRule Plain() { return IndexRule(1); }
    static constexpr IndexRule Scaled(std::int32_t factor) { return IndexRule(factor); }

    int operator()(int draw, const CharPool& pool) const {
        // Wrap-around multiplication done unsigned; the magnitude of the signed
        // result is 0 - v for negative v, which gives 2147483648 for INT32_MIN.
        const std::uint32_t v = static_cast<std::uint32_t>(draw) * factor_;
        const std::uint32_t magnitude = (v & 0x80000000u) ? 0u - v : v;
        return static_cast<int>(magnitude % static_cast<std::uint32_t>(pool.size()));
    }

private:
    constexpr explicit IndexRule(std::int32_t factor) : factor_(static_cast<std::uint32_t>(factor)) {}
    std::uint32_t factor_;
};

// Draws a password of `length` characters from `pool`. The first character is
// redrawn while it is a digit, unless the pool holds only digits; every
// rejected draw is consumed. Then exactly length - 1 draws follow. Throws
// std::invalid_argument for a length outside kMinPwdLength..kMaxPwdLength,
// which only ReadPwdLength settles.
std::string ComposePwd(PwdRandom& random, const CharPool& pool, IndexRule rule, int length);

struct RandomPwdResult {
    std::string password;
    std::string lengthText;  // the normalised length for the length field
    bool digits;             // the digits switch after building the pool
};

// Reseeds from the clock first when the mark is set (and clears it); otherwise
// continues the generator's sequence.
RandomPwdResult MakeRandomPwd(PwdEngine& engine, const PwdSettings& settings);

}  // namespace kelvaro
