#include "kelvaro/pwd_random.h"

#include <chrono>

namespace kelvaro {

std::int64_t SystemSeconds() {
    // The system clock counts from 1970-01-01 00:00 UTC.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

}  // namespace kelvaro
