#include "kelvaro/image_pwd.h"

#include "kelvaro/wipe.h"

namespace kelvaro {

std::int32_t KeyDigest(std::string_view keyword1) {
    // Unsigned arithmetic wraps modulo 2^32, which is the signed wrap wanted.
    std::uint32_t digest = 0;
    std::uint32_t position = 1;
    for (char byte : keyword1) {
        const auto value = static_cast<std::int32_t>(static_cast<std::int8_t>(byte));
        digest += position++ * static_cast<std::uint32_t>(value);
    }
    return static_cast<std::int32_t>(digest);
}

KeyNumber ReadKeyNumber(std::string_view keyword2) {
    if (const std::optional<std::int32_t> value = ReadWholeNumber(keyword2)) {
        return {static_cast<std::uint32_t>(*value), std::string(keyword2)};
    }
    return {0, "0"};
}

ImagePwdResult MakeImagePwd(PwdEngine& engine, const PwdSettings& settings, std::string_view keyword1,
                            std::string_view keyword2) {
    const CharPoolResult pool = MakeCharPool(settings.upper, settings.lower, settings.digits);
    const auto digest = static_cast<std::uint32_t>(KeyDigest(keyword1));
    const auto square = static_cast<std::int32_t>(digest * digest);

    KeyNumber number = ReadKeyNumber(keyword2);
    engine.random.Seed(number.seed);
    PwdLength length = ReadPwdLength(settings.lengthText);
    std::string password = ComposePwd(engine.random, pool.pool, IndexRule::Scaled(square), length.length);
    // The generator's state could be run back to Keyword2. The mark makes the
    // next random password reseed from the clock, so the state is never used
    // again: it goes back to its start-up value.
    engine.random.Forget();
    engine.reseedMark.set = true;
    ImagePwdResult result{std::move(password), std::move(number.text), std::move(length.text), pool.digits};
    // A moved-from short string keeps its bytes in place.
    Wipe(password);
    Wipe(number.text);
    Wipe(length.text);
    return result;
}

}  // namespace kelvaro
