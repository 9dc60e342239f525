// The program's pieces around the backup and Diagnostics entries, with the station reached through fakes: the
// link's server and clock, and `Transfers` in place of the memory transfers.
#pragma once

#include "../link/LinkFakes.h"

#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "link/LinkController.h"
#include "link/LinkState.h"
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QTemporaryDir>

template <typename Transfers>
struct LinkBench {
    QTemporaryDir dir;
    MorvaneState ms;
    Settings settings{dir.filePath(QStringLiteral("Morvane.conf"))};
    frmMorvane window{ms, settings};
    ScriptedMessages messages;
    ScriptedFileChooser files;
    LinkState st;
    FakeHost host;
    FakeScheduler sched;
    FakeServer server;
    Transfers transfers;
    LinkController link{ms, st, host, sched};

    // Once the entries are made: the station connected and started, and the NCE menu on.
    void connectStation()
    {
        window.setMessageService(&messages);
        FileDialogs::install(window, &files);
        link.setServer(&server);
        link.setTransfers(&transfers);
        link.start();
        ms.linkOwned().bConnected = ms.linkOwned().bSystemFound = ms.linkOwned().bNCEStarted =
            ms.linkOwned().bPortConnected = ms.linkOwned().bConnectTried = true;
        ms.linkOwned().bNCECabRescan = ms.linkOwned().bUserNCECabScan = false;
        ms.startupOwned().bStartupDone = true;
        window.setItemEnabled(QStringLiteral("mnuNCE"), true);
    }
};
