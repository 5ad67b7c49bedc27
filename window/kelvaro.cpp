// Kelvaro's entry: the command line, the display, the application, the one
// window, the event loop.
#include <QtGlobal>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Main.h"
#include "application.h"
#include "command_line.h"
#include "display_check.h"
#include "process_hardening.h"
#include "shown_text.h"
#include "wayland_connection.h"

namespace {

// Characters of one of Qt's lines shown; a longer one quotes something long.
constexpr std::size_t kLongestQtLine = 512;

constexpr const char* kNeeds =
    "Kelvaro needs a graphical session (X11 or Wayland); kelvaro-cli makes image passwords without one.";

// Qt's messages while it starts its platform are held back: should the start
// fail, its one line is all that is said.
// Qt may report from its own threads (the X event reader) as it starts.
std::mutex g_heldMutex;
bool g_holding = false;
std::vector<std::string> g_held;

// Qt's messages may quote the environment (a display's name): each line
// shown safely, none cut.
void Show(const std::string& text) {
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find('\n', at);
        std::fprintf(stderr, "%s\n", kelvaro::ShownText(text.substr(at, end - at), true, kLongestQtLine).c_str());
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}

// Should Qt still fail to start its platform after the check (a display that
// went away, a plugin that cannot load), it reports a fatal message and
// aborts. Said here in one line instead, without the advice to reinstall,
// and ended like the check ends.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        const std::string text = qFormatLogMessage(type, context, message).toStdString();
        const std::lock_guard<std::mutex> lock(g_heldMutex);
        if (g_holding)
            g_held.push_back(text);
        else
            Show(text);
        return;
    }
    QString first = message.section(QLatin1Char('\n'), 0, 0);
    const qsizetype advice = first.indexOf(QLatin1String(" Reinstalling"));
    if (advice >= 0)
        first.truncate(advice);
    while (first.endsWith(QLatin1Char('.')))
        first.chop(1);
    // What Qt said first names the cause; the fatal message only that it failed.
    std::string cause;
    const std::lock_guard<std::mutex> lock(g_heldMutex);
    if (!g_held.empty())
        cause = " (" + kelvaro::ShownText(g_held.front().substr(0, g_held.front().find('\n')), true) + ")";
    std::fprintf(stderr, "kelvaro: no window can open: %s%s. %s\n",
                 kelvaro::ShownText(first.toStdString(), true, kLongestQtLine).c_str(), cause.c_str(), kNeeds);
    std::fflush(stderr);
    _exit(1);
}

// The line said when the display the check found does not answer Qt's own
// connection in time (a server that went silent after the check): written
// from the alarm's handler, so made beforehand.
std::string g_silentLine;

void OnSilentDisplay(int) {
    // Async-signal-safe calls only.
    const ssize_t written = write(STDERR_FILENO, g_silentLine.data(), g_silentLine.size());
    (void)written;
    _exit(1);
}

// Ends the program with its one line if Qt's platform has not started within
// kAnswerSeconds: Qt's X and Wayland connections wait for ever.
class StartWatch {
public:
    explicit StartWatch(const std::string& display) {
        g_silentLine = std::string("kelvaro: no window can open: ") +
                       (display.empty() ? std::string("the display") : display) +
                       " answered the check but not Qt's connection within " + std::to_string(kelvaro::kAnswerSeconds) +
                       " seconds. " + kNeeds + "\n";
        struct sigaction action {};
        action.sa_handler = OnSilentDisplay;
        sigfillset(&action.sa_mask);
        sigaction(SIGALRM, &action, &saved_);
        alarm(kelvaro::kAnswerSeconds);
    }
    ~StartWatch() {
        alarm(0);
        sigaction(SIGALRM, &saved_, nullptr);
    }

private:
    struct sigaction saved_ {};
};

}  // namespace

int main(int argc, char** argv) {
    // Before any keyword or password exists: no core file, no debugger of the
    // same user. A failure (not expected on Linux) is told on standard error,
    // which holds no secret, and the program still starts.
    for (const std::string& failure : kelvaro::HardenProcess())
        std::fprintf(stderr, "kelvaro: %s\n", failure.c_str());

    const kelvaro::CommandLine line = kelvaro::ParseCommandLine(argc, argv);
    switch (line.action) {
        case kelvaro::CommandLine::Action::kHelp:
            std::fputs(kelvaro::kWindowHelp, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case kelvaro::CommandLine::Action::kVersion:
            std::fputs(kelvaro::kWindowVersion, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case kelvaro::CommandLine::Action::kUsageError:
            std::fprintf(stderr, "kelvaro: %s\n%sTry 'kelvaro --help' for more information.\n", line.usageError.c_str(),
                         kelvaro::kWindowUsage);
            return 2;
        case kelvaro::CommandLine::Action::kRun:
            break;
    }
    kelvaro::DisplayFound found;
    if (const auto why = kelvaro::WhyNoDisplay(line.platform, line.display, &found)) {
        std::fprintf(stderr, "kelvaro: no window can open: %s. %s\n", why->c_str(), kNeeds);
        return 1;
    }
    // Qt tries its platforms in turn; those the check found unfit are left
    // out (a compositor without what a window needs would crash it).
    if (found.skipped) {
        setenv("QT_QPA_PLATFORM", found.platforms.c_str(), 1);
        if (line.platformAt > 0)
            argv[line.platformAt] = found.platforms.data();
    }

    // Qt reads and removes its own options from the command line.
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
    g_holding = true;
    std::optional<kelvaro::KelvaroApplication> started;
    {
        const StartWatch watch(found.display);
        started.emplace(argc, argv);
        // Before the first window, which Qt would make on any compositor.
        if (const std::string why = kelvaro::WhyNotOnQtsWayland(); !why.empty()) {
            std::fprintf(stderr, "kelvaro: no window can open: %s %s. %s\n",
                         found.display.empty() ? "the Wayland compositor" : found.display.c_str(), why.c_str(), kNeeds);
            std::fflush(stderr);
            _exit(1);
        }
    }
    {
        const std::lock_guard<std::mutex> lock(g_heldMutex);
        g_holding = false;
        for (const std::string& message : g_held)
            Show(message);
        g_held.clear();
    }
    qInstallMessageHandler(previous);
    kelvaro::KelvaroApplication& app = *started;
    // A failure at start-up is shown like any other; the program still ends with 0.
    kelvaro::ReportFailures([&app] {
        kelvaro::PwdEngine engine;  // the one generator and reseed mark, for the whole run
        kelvaro::TForm1 Form1(engine);
        Form1.show();
        app.exec();
    });
    return 0;
}
