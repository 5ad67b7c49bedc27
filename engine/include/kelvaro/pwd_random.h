// The sequence generator shared by both kinds of password, and the mark that
// makes the next random password reseed it from the clock.
#pragma once

#include <cstdint>
#include <functional>

namespace kelvaro {

// Calendar time in whole seconds since 1970-01-01 00:00 UTC. Replaceable so
// that tests can hold the clock still.
using SecondsClock = std::function<std::int64_t()>;
std::int64_t SystemSeconds();

// A 32-bit linear congruential generator: state = state * 22695477 + 1, and
// each draw is bits 16..30 of the new state (0..32767). The image password
// depends on this exact sequence, so it must never change.
class PwdRandom {
public:
    explicit PwdRandom(SecondsClock clock = SystemSeconds) : clock_(std::move(clock)) {}

    void Seed(std::uint32_t seed) { state_ = seed; }
    int Next() {
        state_ = state_ * 22695477u + 1u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }
    // Seeds with the clock's seconds reduced to 32 bits.
    void SeedFromClock() { Seed(static_cast<std::uint32_t>(clock_())); }

    std::uint32_t state() const { return state_; }
    // Back to the start-up state, through a store the compiler keeps: the
    // state after an image password leads back to Keyword2.
    void Forget() { *static_cast<volatile std::uint32_t*>(&state_) = 1; }

private:
    std::uint32_t state_ = 1;
    SecondsClock clock_;
};

// Set: the next random password first reseeds the generator from the clock.
// Set at start-up and after every image password.
struct ReseedMark {
    bool set = true;
};

// The engine's whole state. The window creates one at start-up and keeps it
// for the whole run; every password is made through it.
struct PwdEngine {
    explicit PwdEngine(SecondsClock clock = SystemSeconds) : random(std::move(clock)) {}

    PwdRandom random;
    ReseedMark reseedMark;
};

}  // namespace kelvaro
