#include "keyword_input.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>
#include <vector>

#include "kelvaro/wipe.h"
#include "piped_line.h"
#include "write_all.h"

namespace kelvaro::cli {
namespace {

// Takes the bytes of one line into `line`; a CR right before the LF belongs
// to the line end. Past the line's capacity the rest of the line is read
// and dropped, so that none of it is left for whoever reads next.
class LineTaker {
public:
    explicit LineTaker(SecretLine& line) : line_(line) { line_.Wipe(); }

    // True once the line end is taken.
    bool Take(char c) {
        if (c == '\n') {
            if (!tooLong_ && !line_.empty() && line_.back() == '\r')
                line_.DropLast();
            return true;
        }
        if (!tooLong_ && !line_.Append(c)) {
            tooLong_ = true;
            line_.Wipe();
        }
        return false;
    }
    bool tooLong() const { return tooLong_; }

private:
    SecretLine& line_;
    bool tooLong_ = false;
};

// One byte of a pipe or file for ReadPipedLine; a non-blocking input is
// waited on.
int ReadByte(int fd, char& c, int& error) {
    for (;;) {
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking input: wait for the writer.
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR) {
                error = errno;
                return -1;
            }
            continue;
        }
        if (n < 0) {
            error = errno;
            return -1;
        }
        return static_cast<int>(n);
    }
}

// ---- Signals while the terminal is in the reading mode.

// Signals whose usual effect ends the program, caught and raised again
// once the terminal is back; the real-time signals are added at run time.
constexpr int kEndSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM,   SIGALRM, SIGUSR1, SIGUSR2,
    SIGPIPE,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Signals of a fault in the program itself, or sent as one: they cannot wait,
// so their handler puts the terminal back.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
bool IsStopSignal(int s) { return s == SIGTSTP || s == SIGTTIN || s == SIGTTOU; }

volatile std::sig_atomic_t g_caught = 0;     // the signal to act on, a stop only if nothing else came
volatile std::sig_atomic_t g_continued = 0;  // SIGCONT came: the shell may have changed the mode
volatile std::sig_atomic_t g_modeSet = 0;    // the terminal is in the reading mode
int g_tty = -1;
termios g_before{};  // the mode to put back
struct sigaction g_saved[NSIG];
bool g_installed[NSIG];

void OnSignal(int s) {
    if (g_caught == 0 || IsStopSignal(g_caught))
        g_caught = s;
}

void OnContinue(int) { g_continued = 1; }

void OnFault(int s) {
    // Async-signal-safe calls only. Every signal is blocked here, SIGTTOU
    // too, so the terminal can be put back even from the background.
    if (g_modeSet)
        tcsetattr(g_tty, TCSAFLUSH, &g_before);
    sigaction(s, &g_saved[s], nullptr);
    // Pending until the handler returns; then the earlier action takes it
    // (a fault returned to happens again under that action anyway).
    raise(s);
}

class Signals {
public:
    Signals() {
        std::vector<int> waiting(std::begin(kEndSignals), std::end(kEndSignals));
        for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
            waiting.push_back(s);
        waiting.insert(waiting.end(), {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT});

        sigprocmask(SIG_SETMASK, nullptr, &original_);
        sigemptyset(&async_);
        for (int s : waiting)
            sigaddset(&async_, s);
        sigorset(&blocked_, &original_, &async_);
        // A background job is stopped by these when it touches the terminal,
        // unless it blocks them, so they are let through for those calls.
        io_ = blocked_;
        for (int s : {SIGTTIN, SIGTTOU})
            if (!sigismember(&original_, s))
                sigdelset(&io_, s);
        // Blocked before any handler is in place: a signal waits for ppoll.
        sigprocmask(SIG_SETMASK, &blocked_, nullptr);

        for (int s : waiting)
            Install(s, s == SIGCONT ? OnContinue : OnSignal, async_);
        sigset_t all;
        sigfillset(&all);
        for (int s : kFaultSignals)
            Install(s, OnFault, all);
    }

    ~Signals() {
        for (int s = 1; s < NSIG; ++s)
            if (g_installed[s]) {
                sigaction(s, &g_saved[s], nullptr);
                g_installed[s] = false;
            }
        sigprocmask(SIG_SETMASK, &original_, nullptr);
    }

    const sigset_t& original() const { return original_; }  // while waiting for input
    const sigset_t& blocked() const { return blocked_; }    // the rest of the time
    const sigset_t& io() const { return io_; }              // while touching the terminal

    // Whether a background job of ours would be stopped on touching the terminal.
    bool StoppedInBackground() const { return g_installed[SIGTTOU] && !sigismember(&original_, SIGTTOU); }

    // The usual effect of a stop signal caught, now that the terminal is
    // back: the program stops here until continued.
    void Stop(int s) {
        sigaction(s, &g_saved[s], nullptr);
        raise(s);
        // SIGCONT is let through with it, so that its handler runs at the
        // continue and not later, in the middle of the next reading.
        sigset_t stopAndContinue;
        sigemptyset(&stopAndContinue);
        sigaddset(&stopAndContinue, s);
        sigaddset(&stopAndContinue, SIGCONT);
        sigprocmask(SIG_UNBLOCK, &stopAndContinue, nullptr);
        sigprocmask(SIG_SETMASK, &blocked_, nullptr);
        struct sigaction catcher {};
        catcher.sa_handler = OnSignal;
        catcher.sa_mask = async_;
        sigaction(s, &catcher, nullptr);
    }

    // The usual effect of an ending signal caught: every earlier action put
    // back, and the signal raised again. Returns only if that action lets
    // the program go on.
    void End(int s) {
        for (int i = 1; i < NSIG; ++i)
            if (g_installed[i]) {
                sigaction(i, &g_saved[i], nullptr);
                g_installed[i] = false;
            }
        raise(s);
        sigprocmask(SIG_SETMASK, &original_, nullptr);
    }

private:
    static void Install(int s, void (*handler)(int), const sigset_t& mask) {
        sigaction(s, nullptr, &g_saved[s]);
        // A signal the caller ignores (nohup) stays ignored.
        if (g_saved[s].sa_handler == SIG_IGN)
            return;
        struct sigaction catcher {};
        catcher.sa_handler = handler;
        catcher.sa_mask = mask;  // no SA_RESTART: a wait or a read ends with EINTR
        if (sigaction(s, &catcher, nullptr) == 0)
            g_installed[s] = true;
    }

    sigset_t original_, blocked_, io_, async_;
};

// ---- The reading mode.

// The terminal's characters that act instead of being read, each with the
// usual key it is set to, Ctrl+D and the like (0: none). One that is a
// character a keyword may hold (stty eof a) would take that character out
// of what was typed, so for the reading it is set back to its usual key.
struct SpecialCharacter {
    int index;
    const char* name;  // as stty names it
    cc_t usual;
};
constexpr SpecialCharacter kSpecialCharacters[] = {
    {VEOF, "eof", 0x04},   {VEOL, "eol", 0},          {VEOL2, "eol2", 0},        {VERASE, "erase", 0x7F},
    {VKILL, "kill", 0x15}, {VWERASE, "werase", 0x17}, {VREPRINT, "rprnt", 0x12}, {VLNEXT, "lnext", 0x16},
    {VINTR, "intr", 0x03}, {VQUIT, "quit", 0x1C},     {VSUSP, "susp", 0x1A},     {VSTART, "start", 0x11},
    {VSTOP, "stop", 0x13},
};

bool IsTextByte(cc_t c) { return c >= 0x20 && c != 0x7F; }

bool LocaleIsUtf8() { return std::string_view(nl_langinfo(CODESET)) == "UTF-8"; }

// The settings of `mode` under which the line read would not be what was
// typed, as stty names them; empty when there is none.
std::string TextChangingSettings(const termios& mode) {
    std::string names;
    const auto add = [&names](const std::string& name) { names += (names.empty() ? "" : ", ") + name; };
#ifdef EXTPROC
    if (mode.c_lflag & EXTPROC)
        add("extproc");
#endif
#ifdef IUCLC
    if (mode.c_iflag & IUCLC)
        add("iuclc");
#endif
    if ((mode.c_iflag & (INLCR | IGNCR | ISTRIP)) || !(mode.c_iflag & ICRNL))
        add("icrnl, inlcr, igncr or istrip");
#ifdef IUTF8
    if (LocaleIsUtf8() && !(mode.c_iflag & IUTF8))
        add("-iutf8");
#endif
    for (const SpecialCharacter& special : kSpecialCharacters)
        if (IsTextByte(mode.c_cc[special.index]))
            add(special.name);
    return names;
}

// `mode` made to read a line as typed: see TextChangingSettings.
void ReadAsTyped(termios& mode) {
#ifdef EXTPROC
    // Line editing left to the other end of the terminal, which does none here: no line would end.
    mode.c_lflag &= ~static_cast<tcflag_t>(EXTPROC);
#endif
#ifdef IUCLC
    mode.c_iflag &= ~static_cast<tcflag_t>(IUCLC);
#endif
#ifdef IUTF8
    // An erase takes a whole character of the locale's UTF-8, not one byte of it.
    if (LocaleIsUtf8())
        mode.c_iflag |= IUTF8;
#endif
    const auto taken = [&mode](cc_t c) {
        for (const SpecialCharacter& other : kSpecialCharacters)
            if (mode.c_cc[other.index] == c)
                return true;
        return false;
    };
    for (const SpecialCharacter& special : kSpecialCharacters) {
        cc_t& c = mode.c_cc[special.index];
        if (IsTextByte(c))
            c = special.usual != 0 && !taken(special.usual) ? special.usual : _POSIX_VDISABLE;
    }
}

struct Prompted {
    const char* name;
    const char* prompt;
    SecretLine* line;
};

class Session {
public:
    Session(int tty, Signals& signals) : tty_(tty), signals_(signals) {}
    // An exception (no memory) never leaves the terminal in the reading mode.
    ~Session() { Leave(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Puts the terminal into the reading mode. kSignal when a signal came
    // first (a background job's SIGTTOU among them); kError with `error`
    // set when the mode cannot be set. `again`: the mode was changed under
    // the reading (a SIGSTOP, then the shell's own mode): set it again from
    // there, without putting the first mode back in between.
    LineEnd Enter(std::string& error, bool again = false) {
        g_caught = 0;
        g_continued = 0;
        termios current{};
        if (tcgetattr(tty_, &current) != 0) {
            error = std::string("cannot read the terminal's settings (") + std::strerror(errno) +
                    "), so echo cannot be turned off: no keyword is read";
            return LineEnd::kError;
        }
        if (!again)
            before_ = current;
        if (tcgetpgrp(tty_) != getpgrp() && !signals_.StoppedInBackground()) {
            error =
                "the terminal belongs to another job, and this one is not stopped when it reads there: "
                "run kelvaro-cli in the foreground";
            return LineEnd::kError;
        }
        termios mode = before_;
        // Set whole: a job continued by a shell gets the terminal in the mode
        // the shell's line editor left (no canonical mode, no CR to LF).
        mode.c_lflag |= ICANON | ISIG;
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
        mode.c_iflag |= ICRNL;
        mode.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | ISTRIP);
        mode.c_oflag |= OPOST | ONLCR;
        ReadAsTyped(mode);
        g_tty = tty_;
        g_before = before_;
        g_modeSet = 1;
        sigprocmask(SIG_SETMASK, &signals_.io(), nullptr);
        // TCSAFLUSH: what was typed before the prompt, shown in clear, is dropped.
        const int set = tcsetattr(tty_, TCSAFLUSH, &mode);
        const int setError = errno;
        sigprocmask(SIG_SETMASK, &signals_.blocked(), nullptr);
        if (set != 0 && setError == EINTR && g_caught != 0) {
            g_modeSet = again ? 1 : 0;  // stopped before anything changed
            return LineEnd::kSignal;
        }
        termios now{};
        const bool hidden = set == 0 && tcgetattr(tty_, &now) == 0 && !(now.c_lflag & (ECHO | ECHONL)) &&
                            (now.c_lflag & ICANON) && (now.c_iflag & ICRNL);
        if (!hidden) {
            Leave();
            error = std::string("cannot turn echo off on the terminal") +
                    (set != 0 ? std::string(" (") + std::strerror(setError) + ")" : std::string()) +
                    ": no keyword is read";
            return LineEnd::kError;
        }
        if (const std::string changing = TextChangingSettings(now); !changing.empty()) {
            Leave();
            error = "the terminal's settings would change the keyword typed and cannot be set for the reading (" +
                    changing + "): no keyword is read";
            return LineEnd::kError;
        }
        mode_ = now;
        return g_caught != 0 ? LineEnd::kSignal : LineEnd::kLine;
    }

    // Whether the terminal left the reading mode: after a SIGCONT, which
    // may end a SIGSTOP during which the shell set its own mode, or may have
    // stopped nothing.
    bool ModeChanged() const {
        termios now{};
        if (tcgetattr(tty_, &now) != 0)
            return true;
        return now.c_iflag != mode_.c_iflag || now.c_oflag != mode_.c_oflag || now.c_cflag != mode_.c_cflag ||
               now.c_lflag != mode_.c_lflag;
    }

    // Puts the terminal back as it was, dropping what is typed and unread.
    void Leave() {
        if (!g_modeSet)
            return;
        // SIGTTOU is blocked here: even a job sent to the background meanwhile
        // puts the terminal back.
        while (tcsetattr(tty_, TCSAFLUSH, &before_) != 0 && errno == EINTR) {
        }
        g_modeSet = 0;
    }

    // Reads one line in the reading mode.
    LineEnd ReadLine(SecretLine& line, int& readError) {
        LineTaker taker(line);
        for (;;) {
            if (g_caught != 0)
                return LineEnd::kSignal;
            if (g_continued) {
                g_continued = 0;
                // A SIGCONT that stopped nothing leaves the mode alone.
                if (!ModeChanged())
                    continue;
                return LineEnd::kContinued;
            }
            pollfd input{tty_, POLLIN, 0};
            // The caught signals arrive only here, so none is missed between
            // the check above and the wait.
            if (ppoll(&input, 1, nullptr, &signals_.original()) < 0) {
                if (errno == EINTR)
                    continue;
                readError = errno;
                return LineEnd::kError;
            }
            // In canonical mode the terminal has a whole line ready (or an
            // end of input), so this read does not wait.
            char chunk[256];
            sigprocmask(SIG_SETMASK, &signals_.io(), nullptr);
            const ssize_t n = read(tty_, chunk, sizeof chunk);
            const int error = errno;
            sigprocmask(SIG_SETMASK, &signals_.blocked(), nullptr);
            if (n < 0) {
                if (error == EINTR || error == EAGAIN || (error == EIO && g_caught != 0))
                    continue;
                readError = error;
                return LineEnd::kError;
            }
            if (n == 0)
                return LineEnd::kEndOfInput;
            bool done = false;
            for (ssize_t i = 0; i < n && !done; ++i)
                done = taker.Take(chunk[i]);
            kelvaro::WipeBytes(chunk, sizeof chunk);
            if (done)
                return taker.tooLong() ? LineEnd::kTooLong : LineEnd::kLine;
        }
    }

private:
    int tty_;
    Signals& signals_;
    termios before_{};
    termios mode_{};  // the reading mode as set
};

std::string Failure(LineEnd end, const char* name, int readError, bool terminal) {
    switch (end) {
        case LineEnd::kEndOfInput:
            return std::string("end of input before the end of ") + name +
                   (terminal ? ""
                             : " (the keywords are the first two lines of standard input, each ending in a line end)");
        case LineEnd::kTooLong:
            return std::string(name) + " is too long: over " + std::to_string(SecretLine::kCapacity) + " bytes" +
                   (terminal ? " (its line was read to the end and dropped)" : " (standard input was read no further)");
        case LineEnd::kCrAlone:
            return std::string(name) +
                   "'s line holds a carriage return (CR) with no line feed (LF) after it: the input "
                   "seems to use CR line ends; the keywords are the first two lines of standard input, each ending in "
                   "LF or CR LF";
        case LineEnd::kError:
            return std::string("cannot read ") + name + " from " + (terminal ? "the terminal" : "standard input") +
                   ": " + std::strerror(readError);
        default:
            return std::string("reading ") + name + " was interrupted by a signal";
    }
}

// Whether the field refuses `line`, with `error` saying why: Keyword1 is
// checked before Keyword2 is asked for, so that a refused one ends it.
bool Refused(FieldInput* input, const SecretLine& line, const Field& field, std::string& error) {
    if (input == nullptr)
        return false;
    std::optional<std::string> bytes = input->ToFieldBytes(line.view(), field, error);
    if (!bytes)
        return true;
    Wipe(*bytes);
    return false;
}

}  // namespace

ReadStatus ReadFromTerminal(int tty, Keywords& keywords, std::string& error, FieldInput* input) {
    const Prompted prompts[] = {{"Keyword1", "Keyword1: ", &keywords.keyword1},
                                {"Keyword2", "Keyword2 (a number): ", &keywords.keyword2}};
    Signals signals;
    Session session(tty, signals);
    std::size_t next = 0;  // the keyword asked for
    bool again = false;    // the mode changed under the reading
    for (;;) {
        // Once for each time in the foreground: both keywords are read in one
        // reading mode, so a Keyword2 typed ahead is never shown either.
        LineEnd end = session.Enter(error, again);
        again = false;
        if (end == LineEnd::kError)
            return ReadStatus::kFailed;
        int readError = 0;
        while (end == LineEnd::kLine && next < std::size(prompts)) {
            // A prompt that cannot be shown does not stop the reading.
            WriteAll(tty, prompts[next].prompt);
            end = session.ReadLine(*prompts[next].line, readError);
            // The Enter (or Ctrl+C) was not echoed; the next output starts a new line.
            WriteAll(tty, "\n");
            if (end == LineEnd::kLine && next == 0 && Refused(input, keywords.keyword1, kKeyword1, error)) {
                session.Leave();
                keywords.keyword1.Wipe();
                return ReadStatus::kFailed;
            }
            if (end == LineEnd::kLine)
                ++next;
        }
        if (end == LineEnd::kContinued) {
            // Set again straight away, never by way of the first mode (echo on),
            // and the same keyword asked for again.
            again = true;
            continue;
        }
        session.Leave();
        if (end == LineEnd::kLine)
            return ReadStatus::kRead;
        const int caught = g_caught;
        if (end == LineEnd::kSignal && IsStopSignal(caught)) {
            signals.Stop(caught);
            continue;
        }
        keywords.keyword1.Wipe();
        keywords.keyword2.Wipe();
        if (end == LineEnd::kSignal) {
            signals.End(caught);
            error = Failure(end, prompts[next].name, 0, true);
            return ReadStatus::kFailed;
        }
        error = Failure(end, prompts[next].name, readError, true);
        return ReadStatus::kFailed;
    }
}

ReadStatus ReadLines(int fd, Keywords& keywords, FieldInput& input, std::string& error) {
    // The checks on the lines leave them in the converters.
    const struct Scrubber {
        FieldInput& input;
        ~Scrubber() { input.Scrub(); }
    } scrubber{input};
    const Prompted lines[] = {{"Keyword1", "", &keywords.keyword1}, {"Keyword2", "", &keywords.keyword2}};
    const Field* fields[] = {&kKeyword1, &kKeyword2};
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        int readError = 0;
        const LineEnd end = ReadPipedLine(fd, ReadByte, *lines[i].line, input, readError);
        if (end == LineEnd::kLine && !(i == 0 && Refused(&input, keywords.keyword1, kKeyword1, error)))
            continue;
        if (end == LineEnd::kLine) {
            keywords.keyword1.Wipe();
            return ReadStatus::kFailed;  // Keyword2 is not read
        }
        if (end == LineEnd::kCut) {
            // The field says why, as for a whole line; it cannot take it.
            if (input.ToFieldBytes(lines[i].line->view(), *fields[i], error))
                error = std::string(lines[i].name) + ": not a text the field can hold";
        } else {
            error = Failure(end, lines[i].name, readError, false);
        }
        keywords.keyword1.Wipe();
        keywords.keyword2.Wipe();
        return ReadStatus::kFailed;
    }
    return ReadStatus::kRead;
}

ReadStatus ReadKeywords(Keywords& keywords, FieldInput& input, std::string& error) {
    if (!isatty(STDIN_FILENO))
        return ReadLines(STDIN_FILENO, keywords, input, error);
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        error = std::string("cannot open the terminal /dev/tty: ") + std::strerror(errno);
        return ReadStatus::kFailed;
    }
    const ReadStatus status = ReadFromTerminal(tty, keywords, error, &input);
    close(tty);
    return status;
}

}  // namespace kelvaro::cli
