// The real thing end to end: ncesim on a pseudo-terminal, the command server on a private D-Bus socket, and
// the memory-transfer engine driven by the server's replies, as the operator's program drives it.
#pragma once

#include "../../transfer/TransferFixture.h"
#include "../common/SimControl.h"

#include "link/DBusCommandServer.h"
#include "link/ServerProcess.h"
#include "transfer/TransferDriver.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// The engine's link over the server's D-Bus interface. The server object goes when its process ends; a
// command sent after that is refused, as the real link refuses it.
class ServerLink : public FakeLink
{
public:
    using FakeLink::FakeLink;
    QPointer<DBusCommandServer> server;
    quint32 send(const QByteArray &command) override
    {
        sent.push_back({command, 0});
        return server ? server->queueCommand(command) : 0;
    }
    void setMemAccess(bool on) override
    {
        memAccess = on;
        if (server)
            server->setNCEMemAccess(on);
    }
    void setPollCounts(int a, int c) override
    {
        aius = a;
        cabs = c;
        if (server) {
            server->setNumberAIUs(a);
            server->setNumberCabs(c);
        }
    }
};

class Station
{
public:
    QTemporaryDir dir;
    QProcess sim;
    std::unique_ptr<ServerProcess> proc;
    QPointer<DBusCommandServer> server;
    // Why the server ended under the test; empty while it runs.
    QString lost;
    SimControl simControl{sim};
    MorvaneState g;
    ServerLink link{g};
    FakeView view;
    FakeItems items;
    FakeCabs cabs;
    std::unique_ptr<TransferDriver> driver;

    // Starts the simulator and the server and connects them; false (with the reason) when that fails.
    bool start(const QString &system, QString *why)
    {
        const QString bin = qEnvironmentVariable("MORVANE_BIN_DIR");
        const QString pty = dir.filePath(QStringLiteral("pty"));
        sim.start(bin + QStringLiteral("/ncesim"), {QStringLiteral("--system"), system, QStringLiteral("--link"), pty});
        if (!sim.waitForStarted(60000) || !QTest::qWaitFor([&] { return QFileInfo::exists(pty); }, 60000)) {
            *why = QStringLiteral("ncesim did not start");
            return false;
        }
        QSettings(QStringLiteral("Morvane"), QStringLiteral("Morvane"))
            .setValue(QStringLiteral("Start/ExtraPorts"), pty);
        proc = std::make_unique<ServerProcess>(bin + QStringLiteral("/Morvane44CmndSvr"));
        QObject::connect(proc.get(), &ServerProcess::lost, proc.get(), [this] {
            lost = QStringLiteral("the command server ended: %1").arg(proc->exitReport());
            ADD_FAILURE() << lost.toStdString();
        });
        QSignalSpy ready(proc.get(), &ServerProcess::ready);
        proc->start();
        if (!ready.wait(60000) || !proc->server()) {
            *why = QStringLiteral("the server did not start");
            return false;
        }
        server = proc->server();
        link.server = server;
        QSignalSpy finished(server, &CommandServer::finished);
        // The first report that starts with `prefix`; empty when none came or the server went.
        auto waitFor = [&](const QString &prefix) {
            QString text;
            (void)QTest::qWaitFor(
                [&] {
                    for (const auto &args : finished)
                        if (args.first().toString().startsWith(prefix))
                            text = args.first().toString();
                    return !text.isEmpty() || !server;
                },
                60000);
            return text;
        };
        // Search every port, then open the one system found.
        server->connectPort(0);
        const QString scan = waitFor(QStringLiteral("System Scan Completed @"));
        if (!scan.startsWith(QLatin1String("System Scan Completed @1")) || !server) {
            *why = server ? QStringLiteral("the server found no station: ") + scan : lost;
            return false;
        }
        finished.clear();
        server->connectPort(1);
        if (waitFor(QStringLiteral("Selected System Connected")).isEmpty() || !server) {
            *why = server ? QStringLiteral("the server did not open the station") : lost;
            return false;
        }
        driver = std::make_unique<TransferDriver>(g, link, view, items, cabs);
        QObject::connect(server, &CommandServer::nceResponse, driver.get(),
                         [this](const QString &hex, quint32 id) { driver->onNCEResponse(hex, id); });
        g.linkOwned().bConnected = true;
        return true;
    }

    ~Station()
    {
        driver.reset();
        proc.reset();
        if (sim.state() != QProcess::NotRunning) {
            sim.write("quit\n");
            if (!sim.waitForFinished(3000)) {
                sim.kill();
                sim.waitForFinished(3000);
            }
        }
    }

    QByteArray dump(std::uint32_t from, int length)
    {
        QStringList errors;
        const QByteArray bytes = simControl.dump(from, length, &errors);
        for (const QString &e : errors)
            ADD_FAILURE() << "ncesim: dump: " << e.toStdString();
        return bytes;
    }

    void poke(std::uint32_t at, const QByteArray &bytes)
    {
        QStringList errors;
        simControl.poke(at, bytes, &errors);
        for (const QString &e : errors)
            ADD_FAILURE() << "ncesim: poke: " << e.toStdString();
    }

    // Runs one engine call and waits until the transfer has ended (bounded); false when it did not end or
    // the server went meanwhile.
    template <typename F>
    bool run(F &&f, int timeoutMs = 120000)
    {
        driver->run(std::forward<F>(f));
        return QTest::qWaitFor([&] { return !driver->engine().busy() || !server; }, timeoutMs) && server;
    }
};
