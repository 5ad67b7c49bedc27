// The environment as every Kelvaro program reads it.
#pragma once

#include <cstdlib>
#include <string_view>

namespace kelvaro {

// The variable's value; unset and empty are the same.
inline std::string_view Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace kelvaro
