// The whole operator's program against one simulated station, as the end-to-end tests drive it: the station on a
// pseudo-terminal that the program's settings name, the main window with every part main() gives it, scripted
// message boxes and file dialogs, and the wait until the program has connected and gone quiet.
#pragma once

#include "Sim.h"

#include "app/ProgramParts.h"
#include "backup/BackupMenus.h"
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "link/frmWaitNCEData.h"
#include "core/MorvaneState.h"
#include "core/clsItem.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/ItemListState.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

class ProgramStation
{
public:
    // Starts the station (`system` as ncesim's --system) and names its terminal in the program's settings; see
    // stationStarted().
    explicit ProgramStation(const QString &system)
        : sim(system, dir.filePath(QStringLiteral("pty")), dir.filePath(QStringLiteral("received.log")))
    {
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"),
                             dir.filePath(QStringLiteral("pty")));
        settings.Sync();
    }
    ~ProgramStation()
    {
        // What main() attaches to the window references it: it goes first.
        parts.reset();
        window.reset();
    }

    bool stationStarted() const { return sim.started(); }

    // The program's start-up: the window with its parts, opening `arguments` as its command line would. The link
    // starts with start().
    void load(const QStringList &arguments = {})
    {
        window = std::make_unique<frmMorvane>(state, settings);
        window->setMessageService(&messages);
        FileDialogs::install(*window, &files);
        parts = std::make_unique<ProgramParts>(*window, state, settings);
        frmMorvane::StartOptions options;
        options.showSplash = false;
        options.arguments = arguments;
        window->Form_Load(options);
        window->show();
    }
    // Starts the link: the program's own command server searches for the station.
    void start() { parts->start(); }

    LinkController &ctl() { return parts->link().session().link(); }
    QAction *entry(const QString &name) { return window->action(name); }
    // As a user would: once the entry's menu is open to them; false when it does not open.
    bool trigger(const char *name)
    {
        QAction *a = window->action(QLatin1String(name));
        if (!a || !QTest::qWaitFor([&] { return window->entryReachable(a); }, 60000))
            return false;
        a->trigger();
        return true;
    }
    // The first shown row of the open list whose item passes `want`, selected as a click selects it.
    bool selectItem(const std::function<bool(const clsItem &)> &want)
    {
        ItemListController &list = parts->itemList().controller();
        for (int r = 1; r <= list.shownRows(); ++r) {
            const clsItem &item = parts->itemList().listState().ItemList[size_t(list.indexAtRow(r))];
            if (!want(item))
                continue;
            list.selectOnlyRow(r);
            list.itemClick(r);
            list.listMouseUp(false, false);
            return true;
        }
        return false;
    }

    // Connected, the start-up done, no scan, transfer or wait window running and the queue empty.
    bool quiet()
    {
        return state.link().bConnected && state.link().bSystemFound && state.startup().bStartupDone &&
               !state.link().bNCECabRescan && !state.transfers().bNCECabs && state.transfers().bCabDataRead &&
               !ctl().transferBusy() && state.queue.bQueueEmpty() && !parts->backups().running() &&
               !frmWaitNCEData::find(*window);
    }
    // Quiet, and no window holds the NCE menu.
    bool idle() { return quiet() && window->itemEnabled(QStringLiteral("mnuNCE")); }
    // Waits for idle(). The limit only bounds a hang: a loaded machine can take a while to connect.
    bool waitIdle(int limitMs = 180000)
    {
        return waitUntil([&] { return idle(); }, limitMs);
    }
    // What idle() waits for and the boxes shown so far, for a failure message.
    QString why()
    {
        return QStringLiteral("connected %1 found %2 started %3 rescan %4 scans %5 read %6 busy %7 queue %8 boxes %9")
                   .arg(state.link().bConnected)
                   .arg(state.link().bSystemFound)
                   .arg(state.startup().bStartupDone)
                   .arg(state.link().bNCECabRescan)
                   .arg(state.transfers().bNCECabs)
                   .arg(state.transfers().bCabDataRead)
                   .arg(ctl().transferBusy())
                   .arg(state.queue.bQueueEmpty())
                   .arg(messages.titles().join(QLatin1Char(','))) +
               QStringLiteral(" NCE menu %1").arg(window->itemEnabled(QStringLiteral("mnuNCE")));
    }

    QTemporaryDir dir;
    Sim sim;
    Settings settings; // the server reads its ports from the same file
    MorvaneState state;
    ScriptedMessages messages;
    ScriptedFileChooser files;
    std::unique_ptr<frmMorvane> window;
    std::unique_ptr<ProgramParts> parts;
};
