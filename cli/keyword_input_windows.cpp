// Reading Keyword1 and Keyword2 on Windows (keyword_input.h): two lines of a
// pipe or a file, byte for byte as on Linux; or, at a console, both keywords
// typed with echo off and read as UTF-16 (ReadConsoleW), whatever the
// console's code page, the console's mode put back on every way out: Enter,
// the end of input (Ctrl+Z), Ctrl+C, Ctrl+Break, the console closed, a fault,
// a Keyword1 the field refuses (which ends the reading before Keyword2).
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "kelvaro/wipe.h"
#include "keyword_input.h"
#include "piped_line.h"

namespace kelvaro::cli {
namespace {

std::string WindowsError(DWORD code) { return "Windows error " + std::to_string(code); }

// One byte of a pipe or file for ReadPipedLine, as on Linux (keyword_input.cpp).
int ReadByte(int fd, char& c, int& error) {
    const int n = _read(fd, &c, 1);
    if (n < 0)
        error = errno;
    return n < 0 ? -1 : n;
}

std::string Failure(LineEnd end, const char* name, const std::string& readError, bool console) {
    switch (end) {
        case LineEnd::kEndOfInput:
            return std::string("end of input before the end of ") + name +
                   (console ? ""
                            : " (the keywords are the first two lines of standard input, each ending in a line end)");
        case LineEnd::kTooLong:
            return std::string(name) + " is too long: over " + std::to_string(SecretLine::kCapacity) + " bytes" +
                   (console ? " (its line was read to the end and dropped)" : " (standard input was read no further)");
        case LineEnd::kCrAlone:
            return std::string(name) +
                   "'s line holds a carriage return (CR) with no line feed (LF) after it: the input "
                   "seems to use CR line ends; the keywords are the first two lines of standard input, each ending in "
                   "LF or CR LF";
        default:
            return std::string("cannot read ") + name + " from " + (console ? "the console" : "standard input") + ": " +
                   readError;
    }
}

// ---- The console's reading mode, and putting it back from anywhere.

HANDLE g_console = nullptr;  // the console input whose mode is changed
DWORD g_before = 0;          // its mode before
volatile LONG g_modeSet = 0;

void PutModeBack() {
    if (InterlockedExchange(&g_modeSet, 0) == 1)
        SetConsoleMode(g_console, g_before);
}

// Ctrl+C, Ctrl+Break: the mode back, then Windows' usual effect, the process
// ended with STATUS_CONTROL_C_EXIT (done here, as Wine's own default gives
// 0). The console closed, the user logging off: the mode back, and the next
// handler.
BOOL WINAPI OnControl(DWORD event) {
    PutModeBack();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    return FALSE;
}

LONG WINAPI OnFault(EXCEPTION_POINTERS*) {
    PutModeBack();
    return EXCEPTION_CONTINUE_SEARCH;
}

void Write(HANDLE out, const wchar_t* text) {
    DWORD written = 0;
    WriteConsoleW(out, text, static_cast<DWORD>(std::wcslen(text)), &written, nullptr);
}

// A UTF-16 unit as UTF-8 into `line`; a surrogate pair as one character,
// a lone surrogate as U+FFFD (which code page 932 then refuses).
class Utf8Taker {
public:
    explicit Utf8Taker(SecretLine& line) : line_(line) { line_.Wipe(); }
    ~Utf8Taker() { kelvaro::WipeBytes(&high_, sizeof high_); }

    void Take(char16_t unit) {
        if (high_ != 0) {
            const char16_t high = high_;
            high_ = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                Put(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00u));
                return;
            }
            Put(0xFFFD);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            high_ = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            Put(0xFFFD);
        else
            Put(unit);
    }
    void Finish() {
        if (high_ != 0)
            Put(0xFFFD);
        high_ = 0;
    }
    bool tooLong() const { return tooLong_; }

private:
    void Put(char32_t c) {
        char bytes[4];
        std::size_t n;
        if (c < 0x80) {
            bytes[0] = static_cast<char>(c);
            n = 1;
        } else if (c < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
            n = 2;
        } else if (c < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
            n = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | (c >> 18));
            bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
            n = 4;
        }
        for (std::size_t i = 0; i < n && !tooLong_; ++i)
            if (!line_.Append(bytes[i])) {
                // Read on to the line's end, and dropped.
                tooLong_ = true;
                line_.Wipe();
            }
        kelvaro::WipeBytes(bytes, sizeof bytes);
    }

    SecretLine& line_;
    char16_t high_ = 0;
    bool tooLong_ = false;
};

// One line typed at the console, its CR LF taken off. A line that starts
// with Ctrl+Z is the end of input, as for every Windows console program.
LineEnd ReadConsoleLine(HANDLE in, SecretLine& line, std::string& readError) {
    Utf8Taker taker(line);
    wchar_t units[256];
    bool first = true, afterCr = false;
    LineEnd end = LineEnd::kError;
    for (bool done = false; !done;) {
        DWORD n = 0;
        if (!ReadConsoleW(in, units, static_cast<DWORD>(std::size(units)), &n, nullptr)) {
            readError = WindowsError(GetLastError());
            end = LineEnd::kError;
            break;
        }
        if (n == 0) {
            end = LineEnd::kEndOfInput;
            break;
        }
        for (DWORD i = 0; i < n && !done; ++i) {
            const char16_t unit = static_cast<char16_t>(units[i]);
            if (first && unit == 0x1A) {
                end = LineEnd::kEndOfInput;
                done = true;
            } else if (unit == u'\n') {
                end = taker.tooLong() ? LineEnd::kTooLong : LineEnd::kLine;
                done = true;
            } else {
                if (afterCr)
                    taker.Take(u'\r');
                afterCr = unit == u'\r';
                if (!afterCr)
                    taker.Take(unit);
            }
            first = false;
        }
        kelvaro::WipeBytes(units, sizeof units);
    }
    taker.Finish();
    // What follows an early end (Ctrl+Z) on the line is dropped with it.
    if (end != LineEnd::kLine)
        line.Wipe();
    return end;
}

// Whether the field refuses Keyword1, with `error` saying why: it is checked
// before Keyword2 is read, so that a refused one ends the reading there.
bool Keyword1Refused(FieldInput& input, const SecretLine& line, std::string& error) {
    std::optional<std::string> bytes = input.ToFieldBytes(line.view(), kKeyword1, error);
    if (!bytes)
        return true;
    Wipe(*bytes);
    return false;
}

ReadStatus ReadFromConsole(HANDLE in, Keywords& keywords, FieldInput& input, std::string& error) {
    struct Prompted {
        const char* name;
        const wchar_t* prompt;
        SecretLine* line;
    };
    const Prompted prompts[] = {{"Keyword1", L"Keyword1: ", &keywords.keyword1},
                                {"Keyword2", L"Keyword2 (a number): ", &keywords.keyword2}};
    // Prompts to the console itself, as /dev/tty on Linux: standard output
    // may be a pipe that takes the password.
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    DWORD before = 0;
    if (!GetConsoleMode(in, &before)) {
        error = "cannot read the console's mode (" + WindowsError(GetLastError()) +
                "), so echo cannot be turned off: no keyword is read";
        return ReadStatus::kFailed;
    }
    g_console = in;
    g_before = before;
    SetConsoleCtrlHandler(OnControl, TRUE);
    const LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = SetUnhandledExceptionFilter(OnFault);
    const auto restore = [&] {
        PutModeBack();
        SetUnhandledExceptionFilter(previousFilter);
        SetConsoleCtrlHandler(OnControl, FALSE);
        if (out != INVALID_HANDLE_VALUE)
            CloseHandle(out);
    };

    // Lines, Ctrl+C as a signal, no echo; what was typed before the prompt,
    // shown in clear, is dropped.
    const DWORD mode = (before | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~static_cast<DWORD>(ENABLE_ECHO_INPUT);
    FlushConsoleInputBuffer(in);
    InterlockedExchange(&g_modeSet, 1);
    const bool set = SetConsoleMode(in, mode) != 0;
    const DWORD setError = GetLastError();
    DWORD now = 0;
    if (!set || !GetConsoleMode(in, &now) || (now & ENABLE_ECHO_INPUT) || !(now & ENABLE_LINE_INPUT)) {
        restore();
        error = "cannot turn echo off on the console" + (set ? std::string() : " (" + WindowsError(setError) + ")") +
                ": no keyword is read";
        return ReadStatus::kFailed;
    }

    LineEnd end = LineEnd::kLine;
    std::string readError;
    std::size_t next = 0;
    for (; next < std::size(prompts) && end == LineEnd::kLine; ++next) {
        Write(out, prompts[next].prompt);
        end = ReadConsoleLine(in, *prompts[next].line, readError);
        // The Enter was not echoed; the next output starts a new line.
        Write(out, L"\r\n");
        if (end != LineEnd::kLine)
            break;
        if (next == 0 && Keyword1Refused(input, keywords.keyword1, error)) {
            // As at a Linux terminal: the line was read to its end, and
            // Keyword2 is not asked for.
            restore();
            keywords.keyword1.Wipe();
            input.Scrub();
            return ReadStatus::kFailed;
        }
    }
    restore();
    if (end == LineEnd::kLine)
        return ReadStatus::kRead;
    keywords.keyword1.Wipe();
    keywords.keyword2.Wipe();
    error = Failure(end, prompts[next].name, readError, true);
    return ReadStatus::kFailed;
}

}  // namespace

ReadStatus ReadLines(int fd, Keywords& keywords, FieldInput& input, std::string& error) {
    const struct Scrubber {
        FieldInput& input;
        ~Scrubber() { input.Scrub(); }
    } scrubber{input};
    const char* names[] = {"Keyword1", "Keyword2"};
    SecretLine* lines[] = {&keywords.keyword1, &keywords.keyword2};
    const Field* fields[] = {&kKeyword1, &kKeyword2};
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        int readError = 0;
        const LineEnd end = ReadPipedLine(fd, ReadByte, *lines[i], input, readError);
        if (end == LineEnd::kLine && !(i == 0 && Keyword1Refused(input, keywords.keyword1, error)))
            continue;
        if (end == LineEnd::kLine) {
            keywords.keyword1.Wipe();
            return ReadStatus::kFailed;  // Keyword2 is not read
        }
        if (end == LineEnd::kCut) {
            if (input.ToFieldBytes(lines[i]->view(), *fields[i], error))
                error = std::string(names[i]) + ": not a text the field can hold";
        } else {
            error = Failure(end, names[i], std::strerror(readError), false);
        }
        keywords.keyword1.Wipe();
        keywords.keyword2.Wipe();
        return ReadStatus::kFailed;
    }
    return ReadStatus::kRead;
}

ReadStatus ReadKeywords(Keywords& keywords, FieldInput& input, std::string& error) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (in == nullptr || in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode)) {
        input.UsePipeEncoding();
        return ReadLines(0, keywords, input, error);
    }
    // Typed at the console: UTF-16 made UTF-8 here.
    input.UseUtf8();
    return ReadFromConsole(in, keywords, input, error);
}

}  // namespace kelvaro::cli
