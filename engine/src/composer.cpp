#include "kelvaro/composer.h"

namespace kelvaro {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ComposePwd(PwdRandom& random, const CharPool& pool, IndexRule rule, int length) {
    std::string password;
    password.reserve(static_cast<std::size_t>(length));

    // A password begins with a digit only when the pool has nothing else.
    // Draw 0 maps to position 0, a letter in every other pool, so this ends.
    char first = pool[rule(random.Next(), pool.size)];
    if (!pool.digitsOnly()) {
        while (IsDigit(first)) first = pool[rule(random.Next(), pool.size)];
    }
    password.push_back(first);

    for (int i = 1; i < length; ++i) password.push_back(pool[rule(random.Next(), pool.size)]);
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
    return {std::move(password), std::move(length.text), pool.digits};
}

}  // namespace kelvaro
