#include "kelvaro/composer.h"

#include "kelvaro/wipe.h"

#include <array>
#include <stdexcept>

namespace kelvaro {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ComposePwd(PwdRandom& random, const CharPool& pool, IndexRule rule, int length) {
    if (length < kMinPwdLength || length > kMaxPwdLength)
        throw std::invalid_argument("password length " + std::to_string(length) + " is outside 4..16");
    // Drawn into a fixed buffer; the string is made once, at its final size.
    std::array<char, kMaxPwdLength> chars;
    // A password begins with a digit only when the pool has nothing else.
    // Draw 0 maps to position 0, a letter in every other pool, so this ends.
    chars[0] = pool[rule(random.Next(), pool)];
    if (!pool.digitsOnly()) {
        while (IsDigit(chars[0]))
            chars[0] = pool[rule(random.Next(), pool)];
    }
    for (int i = 1; i < length; ++i)
        chars[static_cast<std::size_t>(i)] = pool[rule(random.Next(), pool)];
    std::string password(chars.data(), static_cast<std::size_t>(length));
    WipeBytes(chars.data(), chars.size());
    return password;
}

RandomPwdResult MakeRandomPwd(PwdEngine& engine, const PwdSettings& settings) {
    const CharPoolResult pool = MakeCharPool(settings.upper, settings.lower, settings.digits);
    if (engine.reseedMark.set) {
        engine.reseedMark.set = false;
        engine.random.SeedFromClock();
    }
    PwdLength length = ReadPwdLength(settings.lengthText);
    std::string password = ComposePwd(engine.random, pool.pool, IndexRule::Plain(), length.length);
    RandomPwdResult result{std::move(password), std::move(length.text), pool.digits};
    // A moved-from short string keeps its bytes in place.
    Wipe(password);
    Wipe(length.text);
    return result;
}

}  // namespace kelvaro
