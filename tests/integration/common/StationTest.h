// What the end-to-end tests of the operator's program share: a simulated station (ncesim) on a pseudo-terminal
// that logs every command it receives, and the program's own link session, which starts its own command server
// and finds the station through the settings.
#pragma once

#include "core/MorvaneState.h"
#include "link/LinkSession.h"
#include "platform/Settings.h"
#include "Sim.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

// A test run once per station kind (the parameter is ncesim's --system): the station, the settings that name its
// terminal, and the program's state and link session.
class StationTest : public ::testing::TestWithParam<const char *>
{
protected:
    QTemporaryDir dir;
    QString link, log;
    std::unique_ptr<Sim> sim;
    Settings settings;
    MorvaneState ms;
    std::unique_ptr<LinkSession> session;
    QStringList linkTrail; // what the server and the link said, for a failure message

    QString system() const { return QString::fromLatin1(GetParam()); }

    // Starts the station and names its terminal in the program's settings. Call under ASSERT_NO_FATAL_FAILURE.
    void startStation()
    {
        ASSERT_TRUE(dir.isValid());
        link = dir.filePath(QStringLiteral("ncesim-tty"));
        log = dir.filePath(QStringLiteral("received.log"));
        sim = std::make_unique<Sim>(system(), link, log);
        ASSERT_TRUE(sim->started());
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), link);
        settings.Sync();
    }

    // Starts the program's link session, which starts its own server to search for the station.
    void startSession(const LinkSession::Services *services = nullptr)
    {
        ms.startupOwned().bStartupDone = true; // no item list to wait for
        session = std::make_unique<LinkSession>(ms, settings, nullptr, binDir() + QStringLiteral("/Morvane44CmndSvr"));
        LinkSession::Services s = services ? *services : LinkSession::Services{};
        s.serverLog = [this, next = s.serverLog](const QString &line) {
            if (!line.startsWith(QLatin1String("E Done")))
                linkTrail << QStringLiteral("server: ") + line;
            if (next)
                next(line);
        };
        session->setServices(s);
        QObject::connect(&session->link(), &LinkController::progressText, session.get(),
                         [this](const QString &text) { linkTrail << QStringLiteral("link: ") + text; });
        QObject::connect(session.get(), &LinkSession::serverFailed, session.get(),
                         [this](const QString &text) { linkTrail << QStringLiteral("failed: ") + text; });
        session->start();
    }

    // Waits for the link to connect. The limit only bounds a hang: a loaded machine can take a while.
    bool waitConnected()
    {
        return waitUntil([&] { return ms.link().bConnected; }, 180000);
    }

    // The last things the server and the link said, and the status log, for a failure message.
    std::string trail() const
    {
        return (linkTrail.mid(std::max<qsizetype>(0, linkTrail.size() - 20)).join(QLatin1Char('\n')) +
                QStringLiteral("\nstatus log:\n") + ms.log.sLogText().right(1500))
            .toStdString();
    }

    void TearDown() override
    {
        session.reset();
        sim.reset();
    }

    // Whether the station has received this command (its bytes in hex, as the log writes them).
    bool received(const QString &line) const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) && QString::fromLatin1(f.readAll()).split(QLatin1Char('\n')).contains(line);
    }
};
