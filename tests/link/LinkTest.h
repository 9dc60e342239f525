// The link controller's test fixture: a controller on a recording server, a scripted host and a fake clock, and
// memory-transfer engines that record what the link asks of them.
#pragma once

#include "LinkFakes.h"

#include "core/MorvaneState.h"
#include "link/LinkController.h"
#include "link/LinkState.h"
#include "link/MemoryTransfers.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

inline QByteArray linkControllerHex(const char *h) { return QByteArray::fromHex(h); }

class LinkTest : public ::testing::Test
{
protected:
    MorvaneState ms{[] { return 3725.25; }};
    LinkState st;
    FakeHost host;
    FakeScheduler sched;
    FakeServer server;
    LinkController link{ms, st, host, sched};
    QStringList timeouts;

    void SetUp() override
    {
        link.setServer(&server);
        QObject::connect(&link, &LinkController::commandTimedOut,
                         [this](const QString &t, const QString &) { timeouts << t; });
        link.start();
    }

    void connect(bool usb = false)
    {
        ms.linkOwned().bConnected = ms.linkOwned().bSystemFound = ms.linkOwned().bNCEStarted =
            ms.linkOwned().bPortConnected = true;
        ms.linkOwned().bConnectTried = true;
        ms.linkOwned().bNCECabRescan = ms.linkOwned().bUserNCECabScan = false; // no scan unless a test asks for one
        ms.linkOwned().bNCEUSB = usb;
        ms.linkOwned().bUSBMemAccess = usb;
    }
    // Runs the scheduler to the next tick (and whatever falls due before it).
    void tick() { sched.advance(200); }
    void replyTo(quint32 id, const QString &record = FakeServer::okReply())
    {
        server.reply(id, record);
        sched.advance(10);
    }
    QStringList queueCalls(const QStringList &calls)
    {
        QStringList out;
        for (const QString &c : calls)
            if (c.startsWith(QLatin1String("Queue")) || c.startsWith(QLatin1String("Number")))
                out << c;
        return out;
    }
};

// The memory-transfer engines as the link hands over to them, recording what it asks.
struct FakeTransfers : MemoryTransfers {
    QStringList calls;
    QList<QPair<QString, quint32>> replies;
    bool isBusy = false;
    nce::MemArea lastArea = nce::MemArea::Memory;
    ReadPurpose lastPurpose = ReadPurpose::Backup;
    void range(nce::MemArea area, std::uint32_t a, std::uint32_t b)
    {
        lastArea = area;
        calls << QStringLiteral("Range %1 %2").arg(a, 0, 16).arg(b, 0, 16);
    }
    void startMemoryRead(const ReadRequest &r) override
    {
        range(r.area, r.start, r.end);
        lastPurpose = r.purpose;
        calls << QStringLiteral("MemoryRead");
        isBusy = true;
    }
    QString startMemoryWrite(const WriteRequest &r) override
    {
        range(r.area, r.start, r.end);
        calls << QStringLiteral("Text ") + r.text;
        calls << QStringLiteral("MemoryWrite");
        isBusy = writeError.isEmpty();
        return writeError;
    }
    QString writeError;
    QString startCabMemWrite(const WriteRequest &r) override
    {
        range(r.area, r.start, r.end);
        calls << QStringLiteral("Text ") + r.text;
        calls << QStringLiteral("CabMemWrite");
        return {};
    }
    void startScanStep() override { calls << QStringLiteral("ScanStep"); }
    void onReply(const QString &linkControllerHex, quint32 id) override { replies << qMakePair(linkControllerHex, id); }
    bool busy() const override { return isBusy; }
    // What the link asks the engines to start afresh, apart from the starts.
    QStringList resets;
    void endScanBatch(bool cabsToo) override { resets << QStringLiteral("EndScanBatch %1").arg(cabsToo); }
};
