#include "keyword_input.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <string_view>

#include "write_all.h"

namespace kelvaro::cli {
namespace {

enum class LineEnd { kLine, kEndOfInput, kTooLong, kError, kSignal };

// The signals that would otherwise end or stop the program while the terminal
// has echo off; they are caught, the terminal put back, and then raised again.
constexpr int kSignals[] = {SIGALRM, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU};
constexpr std::size_t kSignalCount = std::size(kSignals);

volatile std::sig_atomic_t g_caught = 0;

void CatchSignal(int signal) { g_caught = signal; }

bool IsStopSignal(int signal) { return signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU; }

// Takes one byte of a line; true when the line is complete. A CR right
// before the LF belongs to the line end.
LineEnd Take(char c, SecretLine& line, bool& done) {
    done = c == '\n';
    if (done) {
        if (!line.empty() && line.back() == '\r')
            line.DropLast();
        return LineEnd::kLine;
    }
    return line.Append(c) ? LineEnd::kLine : LineEnd::kTooLong;
}

LineEnd ReadPipedLine(int fd, SecretLine& line, int& readError) {
    // One byte at a time, so that nothing after the second line is consumed.
    for (;;) {
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            readError = errno;
            return LineEnd::kError;
        }
        if (n == 0)
            return LineEnd::kEndOfInput;
        bool done;
        if (Take(c, line, done) == LineEnd::kTooLong)
            return LineEnd::kTooLong;
        if (done)
            return LineEnd::kLine;
    }
}

// Shows `prompt` on the terminal and reads one line with echo off. The caught
// signals are blocked except while waiting for input (ppoll), so a signal
// either arrives during the wait or stays pending until everything is put
// back. On kSignal, `signal` is the one caught. `fresh` discards what was
// typed but not yet read, the part line of an earlier prompt.
LineEnd ReadHiddenLine(int tty, std::string_view prompt, bool fresh, SecretLine& line, int& readError,
                       int& signal) {
    line.Wipe();
    g_caught = 0;
    sigset_t caught, original;
    sigemptyset(&caught);
    for (int s : kSignals)
        sigaddset(&caught, s);
    sigprocmask(SIG_BLOCK, &caught, &original);
    struct sigaction catcher {};
    catcher.sa_handler = CatchSignal;
    sigemptyset(&catcher.sa_mask);
    struct sigaction saved[kSignalCount];
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], nullptr, &saved[i]);
        // A signal the caller ignores (nohup, a background job) stays ignored.
        if (saved[i].sa_handler != SIG_IGN)
            sigaction(kSignals[i], &catcher, nullptr);
    }

    termios before{};
    const bool terminal = tcgetattr(tty, &before) == 0;
    if (terminal) {
        termios hidden = before;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
        tcsetattr(tty, fresh ? TCSAFLUSH : TCSADRAIN, &hidden);
    }
    // Echo is off before the prompt shows, so nothing typed after it echoes.
    WriteAll(tty, prompt);  // a prompt that cannot be shown does not stop the reading

    LineEnd end = LineEnd::kLine;
    for (;;) {
        if (g_caught != 0) {
            end = LineEnd::kSignal;
            break;
        }
        pollfd input{tty, POLLIN, 0};
        if (ppoll(&input, 1, nullptr, &original) < 0) {
            if (errno == EINTR)
                continue;
            readError = errno;
            end = LineEnd::kError;
            break;
        }
        char c;
        const ssize_t n = read(tty, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0) {
            readError = errno;
            end = LineEnd::kError;
            break;
        }
        if (n == 0) {
            end = LineEnd::kEndOfInput;
            break;
        }
        bool done;
        end = Take(c, line, done);
        if (end == LineEnd::kTooLong || done)
            break;
    }

    if (terminal)
        tcsetattr(tty, TCSADRAIN, &before);
    // The Enter (or Ctrl+C) was not echoed; the next output starts a new line.
    WriteAll(tty, "\n");
    for (std::size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &saved[i], nullptr);
    sigprocmask(SIG_SETMASK, &original, nullptr);
    signal = g_caught;
    return end;
}

struct Prompted {
    const char* name;
    const char* prompt;
    SecretLine* line;
};

std::string Failure(LineEnd end, const char* name, int readError, bool terminal) {
    switch (end) {
    case LineEnd::kEndOfInput:
        return std::string("end of input before the end of ") + name
               + (terminal ? "" : " (the keywords are the first two lines of standard input, each ending in a line end)");
    case LineEnd::kTooLong:
        return std::string(name) + " is too long: over " + std::to_string(SecretLine::kCapacity) + " bytes";
    case LineEnd::kError:
        return std::string("cannot read ") + name + " from " + (terminal ? "the terminal" : "standard input") + ": "
               + std::strerror(readError);
    default:
        return std::string("reading ") + name + " was interrupted by a signal";
    }
}

ReadStatus ReadFromTerminal(Keywords& keywords, std::string& error) {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        error = std::string("cannot open the terminal /dev/tty: ") + std::strerror(errno);
        return ReadStatus::kFailed;
    }
    const Prompted keywordPrompts[] = {{"Keyword1", "Keyword1: ", &keywords.keyword1},
                                       {"Keyword2", "Keyword2 (a number): ", &keywords.keyword2}};
    for (const Prompted& p : keywordPrompts) {
        for (bool again = false;; again = true) {
            int readError = 0;
            int signal = 0;
            const LineEnd end = ReadHiddenLine(tty, p.prompt, again, *p.line, readError, signal);
            if (end == LineEnd::kLine)
                break;
            if (end == LineEnd::kSignal) {
                if (!IsStopSignal(signal)) {
                    keywords.keyword1.Wipe();
                    keywords.keyword2.Wipe();
                }
                // Its usual effect, now that the terminal is as it was: the
                // end of the program, or a stop; after a continue the same
                // keyword is asked for again.
                raise(signal);
                if (IsStopSignal(signal))
                    continue;
            }
            close(tty);
            error = Failure(end, p.name, readError, true);
            return ReadStatus::kFailed;
        }
    }
    close(tty);
    return ReadStatus::kRead;
}

ReadStatus ReadFromPipe(Keywords& keywords, std::string& error) {
    const Prompted lines[] = {{"Keyword1", "", &keywords.keyword1}, {"Keyword2", "", &keywords.keyword2}};
    for (const Prompted& p : lines) {
        int readError = 0;
        const LineEnd end = ReadPipedLine(STDIN_FILENO, *p.line, readError);
        if (end != LineEnd::kLine) {
            error = Failure(end, p.name, readError, false);
            return ReadStatus::kFailed;
        }
    }
    return ReadStatus::kRead;
}

}  // namespace

ReadStatus ReadKeywords(Keywords& keywords, std::string& error) {
    return isatty(STDIN_FILENO) ? ReadFromTerminal(keywords, error) : ReadFromPipe(keywords, error);
}

}  // namespace kelvaro::cli
