// Kelvaro's entry: the application, the one window, the event loop.
#include <exception>

#include "Main.h"
#include "application.h"

int main(int argc, char** argv) {
    // Only Qt's own platform options are read from the command line.
    kelvaro::KelvaroApplication app(argc, argv);
    try {
        kelvaro::PwdEngine engine;  // the one generator and reseed mark, for the whole run
        kelvaro::TForm1 Form1(engine);
        Form1.show();
        app.exec();
    } catch (const std::exception& failure) {
        kelvaro::ShowErrorBox(failure.what());
    } catch (...) {
        kelvaro::ShowErrorBox("Unknown failure");
    }
    return 0;
}
