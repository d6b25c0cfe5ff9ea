// The program: starts the toolkit, opens the main window with the application
// from the folder "data" beside the program, and runs the message loop until the
// window is closed. A second start hands its arguments to the copy that runs.
#include "platform/single_copy.h"
#include "runner/engine_project_p.h"
#include "runner/main_window_p.h"
#include "runner/running_copy_p.h"
#include "runner/toolkit_check_p.h"

#include <QApplication>
#include <QMessageBox>

#include <iostream>
#include <string>
#include <vector>

namespace {

// Everything after the program's name, as given: the bytes the system passed are
// already the application's UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char **argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    return arguments;
}

QStringList Utf16Arguments(const std::vector<std::string> &arguments)
{
    QStringList converted;
    for (const std::string &argument : arguments)
        converted.append(QString::fromStdString(argument));
    return converted;
}

}  // namespace

int main(int argc, char **argv)
{
    if (!runner::canStartToolkit()) {
        std::cerr << "Cannot open a display: set DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM." << std::endl;
        return 1;
    }

    // The toolkit gets the program's name only, so no argument is taken as one of its options.
    static char programName[] = "Brevanto";
    int toolkitArgc = 1;
    char *toolkitArgv[] = {argc > 0 && argv[0] ? argv[0] : programName, nullptr};
    QApplication application(toolkitArgc, toolkitArgv);
    // The loop ends when the main window is destroyed, not when a dialog closes last.
    QApplication::setQuitOnLastWindowClosed(false);
    // The support folder, and with it the running copy's lock, is named after the program.
    QCoreApplication::setApplicationName(QStringLiteral("Brevanto"));

    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    platform::SingleCopy copy;
    switch (copy.claim(Utf16Arguments(arguments))) {
    case platform::SingleCopy::Claim::first:
        break;
    case platform::SingleCopy::Claim::handedOver:
        return 0;
    case platform::SingleCopy::Claim::busy: {
        std::cerr << runner::copyBusyError << std::endl;
        QMessageBox notice(QMessageBox::Information, QStringLiteral("Brevanto"),
                           QString::fromUtf8(runner::copyBusyNotice), QMessageBox::Ok);
        QObject::connect(&notice, &QMessageBox::finished, &application, &QCoreApplication::quit);
        notice.show();
        return application.exec();
    }
    }

    runner::EngineProject project = runner::projectForDataFolder();
    project.entryArguments = arguments;
    runner::MainWindow window(std::move(project));
    if (!window.Create(QStringLiteral("Brevanto"), QPoint(60, 40), QSize(1440, 900)))
        return 1;
    window.SetQuitOnClose(true);
    // The application takes no arguments; a later start brings the window forward.
    QObject::connect(&copy, &platform::SingleCopy::handedOver, &application, [&window] { window.BringToFront(); });
    return application.exec();
}
