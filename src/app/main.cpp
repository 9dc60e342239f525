// Morvane44: the operator's program.
#include "core/MorvaneState.h"
#include "core/Startup.h"
#include "core/StatusLog.h"
#include "app/ProgramParts.h"
#include "core/frmMorvane.h"
#include "platform/InstanceSlots.h"
#include "platform/Intervals.h"
#include "platform/Settings.h"
#include "platform/SpecialFolders.h"
#include "platform/StaleServers.h"
#include "platform/ScriptedMessages.h"
#include "platform/WidgetMessageService.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Moving and tiling our own windows needs X11: under Wayland ask for XWayland unless the user chose a platform.
void choosePlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace

int main(int argc, char *argv[])
{
    choosePlatform();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Morvane"));
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setApplicationVersion(QStringLiteral(MORVANE_VERSION));
    Intervals::loadScaleFromEnvironment();

    // Reading a pipe or a device as the settings file would hold the start for good.
    if (const QString problem = Settings::storeProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        std::fflush(stderr);
        WidgetMessageService(nullptr).MsgBoxCentre(
            problem + QStringLiteral("\r\n\r\nMorvane cannot start until it is moved away or removed.   "),
            Msg::Critical, QStringLiteral("Settings Error"));
        return 1;
    }
    Settings settings;
    const QString runtimeDir = SpecialFolders::Runtime();
    if (runtimeDir.isEmpty()) {
        // The instance slots and the command server's socket would otherwise sit where other users can reach them.
        const QString title = QStringLiteral("Morvane Cannot Start");
        const QString text = QStringLiteral(
            "Morvane needs a folder for its running files that only you can use, and found none: the session's "
            "runtime folder (XDG_RUNTIME_DIR) is missing or open to others, and the folder \"morvane-runtime\" in "
            "your cache folder could not be made private to you.\n\nCheck the ownership and rights of these "
            "folders, then start Morvane again.");
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        WidgetMessageService(nullptr).MsgBoxCentre(text, Msg::Critical, title);
        return 1;
    }
    InstanceSlots instanceSlots(runtimeDir);
    const Startup::Admission admission = Startup::admit(settings, instanceSlots, static_cast<qint64>(::getpid()));
    if (admission.refused) {
        std::fprintf(stderr, "%s\n", qPrintable(Startup::refusedTitle()));
        std::fflush(stderr);
        WidgetMessageService(nullptr).MsgBoxCentre(Startup::refusedMessage(), Msg::Exclamation,
                                                   Startup::refusedTitle());
        return 0;
    }
    if (admission.first) {
        StatusLog::deleteOldLogs(QDir(SpecialFolders::AppData()).filePath(QStringLiteral("Morvane")));
        // Only servers of this home whose owner has gone are ended; programs of other homes keep theirs. A
        // harness may still ask that even those stay.
        if (qEnvironmentVariableIsEmpty("MORVANE_KEEP_SERVERS"))
            StaleServers::endOrphans(runtimeDir, StaleServers::serverName());
    }

    auto state = std::make_unique<MorvaneState>();
    state->iInstanceNo = admission.iInstanceNo;
    auto window = std::make_unique<frmMorvane>(*state, settings);
    window->exitHooks().releaseInstance = [&settings, &instanceSlots, no = admission.iInstanceNo] {
        Startup::releaseInstance(settings, no);
        instanceSlots.release();
    };

    // Subsystems attach to the main window here, before the start-up runs.
    // Attachments reference the window, so they go before it does (see the end of main).
    auto parts = std::make_unique<ProgramParts>(*window, *state, settings);

    frmMorvane::StartOptions options;
    options.arguments = QApplication::arguments().mid(1);
    options.exampleDirs = {SpecialFolders::DataDir(QStringLiteral("Example_Item_Lists")),
                           SpecialFolders::DataDir(QString())};
    options.helpDir = SpecialFolders::DataDir(QStringLiteral("help"));
    options.startLink = [&parts] { parts->startLink(); };
    window->Form_Load(options);
    window->show();
    parts->start();
    // Scripted runs (start-up checks, the launch benchmark) leave through the exit path once the window is up,
    // confirming its question.
    ScriptedMessages confirmExit;
    if (qEnvironmentVariableIsSet("MORVANE_EXIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, window.get(), [&confirmExit, w = window.get()] {
            std::printf("Morvane44 shown\n");
            std::fflush(stdout);
            confirmExit.answer(Msg::Yes);
            w->setMessageService(&confirmExit);
            w->mnuFileExit_Click();
        });
    }
    const int rc = app.exec();
    parts.reset();
    window.reset();
    return rc;
}
