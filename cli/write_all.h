// Writing a whole text to a file descriptor, past short writes and signals.
#pragma once

#ifndef _WIN32
#include <poll.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace kelvaro::cli {

// False when the descriptor takes no more (errno tells why). A non-blocking
// descriptor that is full is waited on, as a blocking one would be.
inline bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
#ifdef _WIN32
        // Windows' write takes an unsigned int count.
        const int n = write(fd, text.data(), static_cast<unsigned>(text.size() < (1u << 30) ? text.size() : 1u << 30));
#else
        const ssize_t n = write(fd, text.data(), text.size());
#endif
        if (n < 0 && errno == EINTR)
            continue;
#ifndef _WIN32
        // Windows' standard handles are never non-blocking.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR)
                return false;
            continue;
        }
#endif
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace kelvaro::cli
