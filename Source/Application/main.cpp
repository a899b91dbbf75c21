// velmora: starts the program. A later start hands the files it names to
// the program that runs already and ends.
#include <csignal>
#include <exception>
#include <string>
#include <vector>

#include <QApplication>

#include "CVelmoraApp.h"
#include "CAppError.h"
#include "ProgramDialogs.h"
#include "SingleInstance.h"

int main(int argc, char** argv)
{
    try {
        QApplication qtApp(argc, argv);
        std::vector<std::string> paths;
        for (const QString& argument : QApplication::arguments().mid(1))
            if (!argument.startsWith(QLatin1Char('-')))
                paths.push_back(argument.toStdString());
        if (SingleInstance::SendToRunning(paths))
            return 0;
        // Quit requests wait until the event loop can take them.
        sigset_t quitSignals;
        sigemptyset(&quitSignals);
        sigaddset(&quitSignals, SIGINT);
        sigaddset(&quitSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
        const ProgramDialogs dialogs;
        CVelmoraApp app;
        // Another start that got here first takes the files.
        if (!app.ListenForOtherStarts() && SingleInstance::SendToRunning(paths))
            return 0;
        if (!app.StartUp())
            return 1;
        pthread_sigmask(SIG_UNBLOCK, &quitSignals, nullptr);
        for (const std::string& path : paths)
            app.OpenDocument(path);
        return app.Run();
    } catch (const std::exception&) {
        DoErrorDebug("Exception caught in main", -1);
    } catch (...) {
        DoErrorDebug("Exception caught in main", -1);
    }
    return 1;
}
