// Kelvaro's entry: the command line, the display, the application, the one
// window, the event loop.
#include <QtGlobal>

#include <unistd.h>
#include <cstdio>

#include "Main.h"
#include "application.h"
#include "command_line.h"
#include "display_check.h"
#include "process_hardening.h"
#include "shown_text.h"

namespace {

// Characters of one of Qt's lines shown; a longer one quotes something long.
constexpr std::size_t kLongestQtLine = 512;

constexpr const char* kNeeds =
    "Kelvaro needs a graphical session (X11 or Wayland); kelvaro-cli makes image passwords without one.";

// Should Qt still fail to start its platform after the check (a display that
// went away, a plugin that cannot load), it reports a fatal message and
// aborts. Said here in one line instead, without the advice to reinstall,
// and ended like the check ends.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        // Qt's messages may quote the environment (a display's name): each
        // line shown safely, none cut.
        const QByteArray text = qFormatLogMessage(type, context, message).toUtf8();
        for (const QByteArray& line : text.split('\n'))
            std::fprintf(stderr, "%s\n", kelvaro::ShownText(line.toStdString(), true, kLongestQtLine).c_str());
        return;
    }
    QString first = message.section(QLatin1Char('\n'), 0, 0);
    const qsizetype advice = first.indexOf(QLatin1String(" Reinstalling"));
    if (advice >= 0)
        first.truncate(advice);
    while (first.endsWith(QLatin1Char('.')))
        first.chop(1);
    std::fprintf(stderr, "kelvaro: no window can open: %s. %s\n",
                 kelvaro::ShownText(first.toStdString(), true, kLongestQtLine).c_str(), kNeeds);
    std::fflush(stderr);
    _exit(1);
}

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
    if (const auto why = kelvaro::WhyNoDisplay(line.platform, line.display)) {
        std::fprintf(stderr, "kelvaro: no window can open: %s. %s\n", why->c_str(), kNeeds);
        return 1;
    }

    // Qt reads and removes its own options from the command line.
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
    kelvaro::KelvaroApplication app(argc, argv);
    qInstallMessageHandler(previous);
    // A failure at start-up is shown like any other; the program still ends with 0.
    kelvaro::ReportFailures([&app] {
        kelvaro::PwdEngine engine;  // the one generator and reseed mark, for the whole run
        kelvaro::TForm1 Form1(engine);
        Form1.show();
        app.exec();
    });
    return 0;
}
