// Keeps the process's memory, which holds keywords and passwords, out of
// core dumps and away from debuggers of the same user. Plain C++, no Qt, so
// that every Kelvaro program can call it first thing in main.
#pragma once

#include <string>
#include <vector>

namespace kelvaro {

// Sets the core file limit to 0 (soft and hard) and makes the process
// non-dumpable (PR_SET_DUMPABLE 0): no core file is written, /proc/PID/mem
// and the like become root's, and a process of the same user can no longer
// attach with ptrace. Call before any secret exists. Returns a description of
// each step that failed (empty when both held); the program goes on either way.
std::vector<std::string> HardenProcess();

}  // namespace kelvaro
