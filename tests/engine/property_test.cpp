// Random inputs, checked against the rules every password must keep.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fake_clock.h"
#include "kelvaro/image_pwd.h"

namespace kelvaro {
namespace {

std::string AllowedCharacters(bool upper, bool lower, bool digits) {
    std::string allowed;
    if (upper)
        allowed += "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (lower)
        allowed += "abcdefghijklmnopqrstuvwxyz";
    if (digits || allowed.empty())
        allowed += "0123456789";
    return allowed;
}

TEST(PasswordProperties, HoldForRandomInputs) {
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<int> byte(0, 255), count(0, 32), bit(0, 1), length(-3, 20);
    testing::FakeClock clock;
    PwdEngine engine(clock.clock());

    for (int round = 0; round < 20000; ++round) {
        std::string keyword1(static_cast<std::size_t>(count(rng)), '\0');
        for (char& c : keyword1)
            c = static_cast<char>(byte(rng));
        const std::string keyword2 = std::to_string(static_cast<std::int32_t>(rng()));
        const std::string lengthText = std::to_string(length(rng));
        PwdSettings settings{bit(rng) == 1, bit(rng) == 1, bit(rng) == 1, lengthText};

        const std::string allowed = AllowedCharacters(settings.upper, settings.lower, settings.digits);
        const bool digitsOnly = allowed == "0123456789";
        const auto expectedLength = static_cast<std::size_t>(std::clamp(std::stoi(lengthText), 4, 16));
        SCOPED_TRACE("round " + std::to_string(round));

        const ImagePwdResult image = MakeImagePwd(engine, settings, keyword1, keyword2);
        if (round % 7 == 0)
            clock.set(*clock.seconds + 1);
        const RandomPwdResult random = MakeRandomPwd(engine, settings);
        for (const std::string& password : {image.password, random.password}) {
            ASSERT_EQ(password.size(), expectedLength);
            ASSERT_EQ(password.find_first_not_of(allowed), std::string::npos) << password;
            if (!digitsOnly) {
                ASSERT_FALSE(password[0] >= '0' && password[0] <= '9') << password;
            }
        }
        ASSERT_EQ(image.lengthText, std::to_string(expectedLength));
        ASSERT_EQ(image.keyword2Text, keyword2);
        // The same image password again after the random one.
        ASSERT_EQ(MakeImagePwd(engine, settings, keyword1, keyword2).password, image.password);
    }
}

}  // namespace
}  // namespace kelvaro
