// libFuzzer target: image and random passwords for arbitrary settings, length
// texts and keywords, checked against the rules every password keeps and
// against a plain model of the generator written here.
//
// Input layout (missing bytes read as 0):
//   byte 0   bit 0 upper, bit 1 lower, bit 2 digits; bits 3..5: random passwords
//            made (1..8) before the image password is repeated; bit 6: the
//            reseed mark is cleared before the first image password
//   byte 1   length of the length text, taken mod 17
//   byte 2   length of Keyword1, taken mod 65
//   then the length text, then Keyword1's bytes; the rest is Keyword2.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "kelvaro/composer.h"
#include "kelvaro/image_pwd.h"
#include "kelvaro/pwd_random.h"
#include "kelvaro/settings.h"

namespace {

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

#define CHECK_EQ_TEXT(actual, expected) CHECK_EQUAL(std::string(actual), std::string(expected), Quoted)

constexpr std::int64_t kClockSeconds = 1'700'000'000;

kelvaro::SecondsClock FixedClock(std::int64_t seconds) {
    return [seconds] { return seconds; };
}

struct Input {
    bool upper = false, lower = false, digits = false;
    int randomRuns = 1;
    bool clearMarkFirst = false;
    std::string lengthText, keyword1, keyword2;
};

Input Split(const std::uint8_t* data, std::size_t size) {
    auto byteAt = [&](std::size_t i) -> std::uint8_t { return i < size ? data[i] : 0; };
    Input in;
    const std::uint8_t flags = byteAt(0);
    in.upper = (flags & 1) != 0;
    in.lower = (flags & 2) != 0;
    in.digits = (flags & 4) != 0;
    in.randomRuns = 1 + ((flags >> 3) & 7);
    in.clearMarkFirst = (flags & 64) != 0;

    std::size_t at = size < 3 ? size : 3;
    auto take = [&](std::size_t wanted) {
        const std::size_t n = wanted < size - at ? wanted : size - at;
        std::string bytes(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return bytes;
    };
    in.lengthText = take(byteAt(1) % 17);
    in.keyword1 = take(byteAt(2) % 65);
    in.keyword2 = take(size - at);
    return in;
}

// The pool as the rules describe it, built here from the three switches.
std::string ExpectedPool(bool upper, bool lower, bool digits) {
    std::string pool;
    if (upper)
        pool += "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (lower)
        pool += "abcdefghijklmnopqrstuvwxyz";
    if (digits || pool.empty())
        pool += "0123456789";
    return pool;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Keyword1's weighted byte sum (positions from 1, bytes signed), reduced to
// 32 bits, and its square reduced to 32 bits, in 64-bit arithmetic.
std::uint32_t DigestSquare(std::string_view keyword1) {
    std::int64_t sum = 0;
    std::int64_t position = 1;
    for (const char c : keyword1) {
        const auto byte = static_cast<unsigned char>(c);
        const std::int64_t value = byte < 128 ? byte : static_cast<std::int64_t>(byte) - 256;
        sum += position++ * value;
    }
    const std::uint64_t digest = static_cast<std::uint64_t>(sum) & 0xFFFFFFFFu;
    return static_cast<std::uint32_t>((digest * digest) & 0xFFFFFFFFu);
}

// A plain model of the generator and of composing, from the rules alone:
// state = state * 22695477 + 1 mod 2^32 and a draw is bits 16..30 of the new
// state; a draw's position is the magnitude of draw * factor wrapped to signed
// 32 bits, mod the pool size; the first character is drawn again while it is a
// digit, unless the pool is all digits; then length - 1 more draws.
struct ModelGenerator {
    std::uint64_t state = 1;

    std::int64_t Next() {
        state = (state * 22695477u + 1u) % 4294967296u;
        return static_cast<std::int64_t>((state / 65536u) % 32768u);
    }
};

std::string ModelCompose(ModelGenerator& generator, const std::string& pool, std::uint32_t factor, int length) {
    const auto size = static_cast<std::int64_t>(pool.size());
    auto draw = [&]() {
        const std::int64_t wrapped = (generator.Next() * static_cast<std::int64_t>(factor)) % 4294967296;
        const std::int64_t asSigned = wrapped >= 2147483648 ? wrapped - 4294967296 : wrapped;
        const std::int64_t magnitude = asSigned < 0 ? -asSigned : asSigned;
        return pool[static_cast<std::size_t>(magnitude % size)];
    };
    std::string password(1, draw());
    if (pool != "0123456789") {
        while (IsDigit(password[0]))
            password[0] = draw();
    }
    while (static_cast<int>(password.size()) < length)
        password.push_back(draw());
    return password;
}

void CheckPassword(const std::string& password, const std::string& pool, int length) {
    CHECK(password.size() == static_cast<std::size_t>(length));
    CHECK(password.find_first_not_of(pool) == std::string::npos);
    if (pool != "0123456789")
        CHECK(!IsDigit(password[0]));
}

// The letters' case swapped; digits stay.
std::string SwapCase(const std::string& text) {
    std::string swapped = text;
    for (char& c : swapped) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return swapped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvaro;
    kelvaro::fuzz::g_input = {reinterpret_cast<const char*>(data), size};
    const Input in = Split(data, size);
    const PwdSettings settings{in.upper, in.lower, in.digits, in.lengthText};

    const std::string pool = ExpectedPool(in.upper, in.lower, in.digits);
    const bool digitsAfter = in.digits || (!in.upper && !in.lower);

    const CharPoolResult made = MakeCharPool(in.upper, in.lower, in.digits);
    CHECK_EQ_TEXT(made.pool.view(), pool);
    CHECK(made.digits == digitsAfter);

    // ReadPwdLength and ReadWholeNumber are held to a model of the grammar by
    // read_whole_number_fuzzer; here only their results' shape is checked.
    const PwdLength length = ReadPwdLength(in.lengthText);
    CHECK(length.length >= kMinPwdLength && length.length <= kMaxPwdLength);
    CHECK_EQ_TEXT(length.text, std::to_string(length.length));
    const std::optional<std::int32_t> number = ReadWholeNumber(in.keyword2);
    const std::string keyword2Shown = number ? in.keyword2 : "0";

    // The image password from a fresh engine.
    PwdEngine engine(FixedClock(kClockSeconds));
    if (in.clearMarkFirst)
        engine.reseedMark.set = false;
    const ImagePwdResult image = MakeImagePwd(engine, settings, in.keyword1, in.keyword2);
    CheckPassword(image.password, pool, length.length);
    CHECK_EQ_TEXT(image.lengthText, length.text);
    CHECK_EQ_TEXT(image.keyword2Text, keyword2Shown);
    CHECK(image.digits == digitsAfter);
    CHECK(engine.reseedMark.set);

    // The model: seeded with Keyword2's number (0 when unreadable), scaled by
    // Keyword1's digest squared.
    const std::uint32_t square = DigestSquare(in.keyword1);
    const std::uint32_t seed = number ? static_cast<std::uint32_t>(*number) : 0u;
    ModelGenerator imageModel{seed};
    CHECK_EQ_TEXT(image.password, ModelCompose(imageModel, pool, square, length.length));

    // The first random password of a fresh engine: seeded from the clock, plain rule.
    PwdEngine fresh(FixedClock(kClockSeconds));
    const RandomPwdResult first = MakeRandomPwd(fresh, settings);
    CheckPassword(first.password, pool, length.length);
    ModelGenerator randomModel{static_cast<std::uint32_t>(kClockSeconds)};
    CHECK_EQ_TEXT(first.password, ModelCompose(randomModel, pool, 1, length.length));
    CHECK_EQ_TEXT(first.lengthText, length.text);
    CHECK(first.digits == digitsAfter);
    CHECK(!fresh.reseedMark.set);

    // After an image password the mark makes the next random password reseed
    // from the clock, so it is the same as a fresh engine's first one.
    const RandomPwdResult afterImage = MakeRandomPwd(engine, settings);
    CHECK_EQ_TEXT(afterImage.password, first.password);
    CHECK(!engine.reseedMark.set);
    for (int i = 1; i < in.randomRuns; ++i) {
        const RandomPwdResult next = MakeRandomPwd(engine, settings);
        CheckPassword(next.password, pool, length.length);
        // With the mark clear the generator's sequence goes on.
        CHECK_EQ_TEXT(next.password, ModelCompose(randomModel, pool, 1, length.length));
        CHECK_EQ_TEXT(next.lengthText, length.text);
        CHECK(next.digits == digitsAfter);
        CHECK(!engine.reseedMark.set);
    }

    // The generator's earlier state plays no part in the image password.
    const ImagePwdResult again = MakeImagePwd(engine, settings, in.keyword1, in.keyword2);
    CHECK_EQ_TEXT(again.password, image.password);
    CHECK_EQ_TEXT(again.keyword2Text, image.keyword2Text);
    CHECK_EQ_TEXT(again.lengthText, image.lengthText);
    CHECK(again.digits == image.digits);
    CHECK(engine.reseedMark.set);
    PwdEngine otherClock(FixedClock(kClockSeconds + 86'400 * 365));
    CHECK_EQ_TEXT(MakeImagePwd(otherClock, settings, in.keyword1, in.keyword2).password, image.password);

    // Blanks before Keyword2 do not change the number it holds.
    const std::string blankKeyword2 = "  " + in.keyword2;
    const ImagePwdResult blanked = MakeImagePwd(otherClock, settings, in.keyword1, blankKeyword2);
    CHECK_EQ_TEXT(blanked.password, image.password);
    CHECK_EQ_TEXT(blanked.keyword2Text, number ? blankKeyword2 : std::string("0"));

    // A password of any length is the start of the longest one: the draws are
    // the same, only fewer of them are used.
    PwdSettings longest = settings;
    longest.lengthText = "16";
    const std::string imageLongest = MakeImagePwd(otherClock, longest, in.keyword1, in.keyword2).password;
    CHECK_EQ_TEXT(imageLongest.substr(0, image.password.size()), image.password);
    PwdEngine freshLongest(FixedClock(kClockSeconds));
    const std::string randomLongest = MakeRandomPwd(freshLongest, longest).password;
    CHECK_EQ_TEXT(randomLongest.substr(0, first.password.size()), first.password);

    // Upper-case letters only and lower-case letters only are pools of the same
    // size in the same order, so the same draws give the same letters.
    if (in.upper != in.lower) {
        const PwdSettings swapped{in.lower, in.upper, in.digits, in.lengthText};
        CHECK_EQ_TEXT(MakeImagePwd(otherClock, swapped, in.keyword1, in.keyword2).password, SwapCase(image.password));
        PwdEngine freshSwapped(FixedClock(kClockSeconds));
        CHECK_EQ_TEXT(MakeRandomPwd(freshSwapped, swapped).password, SwapCase(first.password));
    }

    // Keyword1 counts only through its digest squared.
    if (square == 0) {
        // Every draw maps to the pool's first character (an empty Keyword1 too).
        CHECK_EQ_TEXT(image.password, std::string(image.password.size(), pool[0]));
    }
    if (square == 1) {
        // The rule scaled by 1 is the plain one: the image password is the random
        // password of an engine whose clock reads Keyword2's number.
        PwdEngine seeded(FixedClock(static_cast<std::int64_t>(seed)));
        CHECK_EQ_TEXT(MakeRandomPwd(seeded, settings).password, image.password);
    }
    std::string negated = in.keyword1;
    for (char& c : negated)
        c = static_cast<char>(-static_cast<unsigned char>(c));
    if (DigestSquare(negated) == square) {
        CHECK_EQ_TEXT(MakeImagePwd(otherClock, settings, negated, in.keyword2).password, image.password);
    }
    return 0;
}
