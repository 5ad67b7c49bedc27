// A clock for tests that stands still until it is moved.
#pragma once

#include <cstdint>
#include <memory>

#include "kelvaro/pwd_random.h"

namespace kelvaro::testing {

struct FakeClock {
    std::shared_ptr<std::int64_t> seconds = std::make_shared<std::int64_t>(1'700'000'000);

    SecondsClock clock() const {
        return [s = seconds] { return *s; };
    }
    void set(std::int64_t value) const { *seconds = value; }
};

}  // namespace kelvaro::testing
