// Kelvaro's entry: the application, the one window, the event loop.
#include "Main.h"
#include "application.h"

int main(int argc, char** argv) {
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
