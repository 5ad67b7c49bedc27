// Starts a command as its child and, when told to on standard input, tries to
// attach to it with ptrace, as a debugger of the same user would. Being the
// parent, it may attach even where the kernel lets only ancestors trace.
//   ptrace_probe command args...
// Prints the child's process id, waits for a line on standard input, then
// prints "attached" or "refused: <reason>", ends the child and exits 0.
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s command args...\n", argv[0]);
        return 2;
    }
    const pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    std::printf("%d\n", static_cast<int>(child));
    std::fflush(stdout);

    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    if (ptrace(PTRACE_ATTACH, child, nullptr, nullptr) == 0) {
        int status = 0;
        waitpid(child, &status, __WALL);  // the attach stops the child
        ptrace(PTRACE_DETACH, child, nullptr, nullptr);
        std::printf("attached\n");
    } else {
        std::printf("refused: %s\n", std::strerror(errno));
    }
    std::fflush(stdout);
    // A child caught by the attach's stop may stay stopped after the detach
    // (the kernel keeps a group stop), and a stopped process never acts on
    // SIGTERM: continue it too, or this probe and its test wait forever.
    kill(child, SIGTERM);
    kill(child, SIGCONT);
    waitpid(child, nullptr, 0);
    return 0;
}
