// Kelvaro's entry: the application, the one window, the event loop.
#include <cstdio>

#include "Main.h"
#include "application.h"
#include "process_hardening.h"

int main(int argc, char** argv) {
    // Before any keyword or password exists: no core file, no debugger of the
    // same user. A failure (not expected on Linux) is told on standard error,
    // which holds no secret, and the program still starts.
    for (const std::string& failure : kelvaro::HardenProcess()) std::fprintf(stderr, "kelvaro: %s\n", failure.c_str());

    // Only Qt's own platform options are read from the command line.
    kelvaro::KelvaroApplication app(argc, argv);
    // A failure at start-up is shown like any other; the program still ends with 0.
    kelvaro::ReportFailures([&app] {
        kelvaro::PwdEngine engine;  // the one generator and reseed mark, for the whole run
        kelvaro::TForm1 Form1(engine);
        Form1.show();
        app.exec();
    });
    return 0;
}
