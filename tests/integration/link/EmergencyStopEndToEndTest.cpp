// As a user would: the program, connected through its own command server to a simulated PowerPro, stops every
// locomotive with the Pause key; the server carries the stop out on the line and reports it, the alert shows
// Resume, and Resume brings commands back to the line. Pause pressed straight after Resume is a stop of its own.
#include "TestMain.h"
#include "backup/BackupMenus.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "operate/OperateAttachment.h"
#include "core/UserAlertModel.h"
#include "core/frmUserAlert.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class EmergencyStopEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void pauseStopsTheLayoutAndResumeBringsCommandsBack()
    {
        QTemporaryDir dir;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        const QString received = dir.filePath(QStringLiteral("received.log"));
        QProcess sim;
        sim.start(qEnvironmentVariable("MORVANE_BIN_DIR") + QStringLiteral("/ncesim"),
                  {QStringLiteral("--system"), QStringLiteral("powerpro"), QStringLiteral("--link"), pty,
                   QStringLiteral("--log"), received});
        QVERIFY(sim.waitForStarted(60000));
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(pty); }, 60000));
        auto lines = [&] {
            QFile f(received);
            return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'))
                                               : QStringList();
        };

        // The program as main() puts it together, with scripted boxes.
        Settings settings;
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), pty);
        settings.Sync();
        MorvaneState state;
        auto window = std::make_unique<frmMorvane>(state, settings);
        ScriptedMessages messages;
        window->setMessageService(&messages);
        auto link = std::make_unique<LinkAttach>(*window, state, settings);
        auto items = std::make_unique<ItemListAttachment>(*window, state, settings);
        auto operate = std::make_unique<OperateAttachment>(*window, state, *items);
        auto backups = std::make_unique<BackupMenus>(*window, state, link->session().link(), settings);
        items->bindLink(*link);
        operate->bindLink(*link);
        frmMorvane::StartOptions options;
        options.showSplash = false;
        window->Form_Load(options);
        window->show();
        link->start();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return state.link().bConnected && state.startup().bStartupDone &&
                                state.transfers().bCabDataRead;
                     },
                     180000),
                 qPrintable(messages.titles().join(QLatin1Char(','))));

        // Pause: the server's stop goes out on the line and its report shows the alert with Resume.
        UserAlertModel &alert = window->alertModel();
        const qsizetype before = lines().size();
        QTest::keyClick(window.get(), Qt::Key_Pause);
        QVERIFY(QTest::qWaitFor([&] { return alert.loaded() && alert.resumeVisible(); }, 60000));
        QCOMPARE(alert.subject(), QStringLiteral("Emergency Stop Activated !"));
        QVERIFY(alert.cutPowerVisible());
        QVERIFY(state.link().bEmStopActive);
        QVERIFY(lines().size() > before);

        // Resume: the stop ends, the alert goes, and a locomotive command reaches the station again.
        alert.resume();
        QVERIFY(QTest::qWaitFor([&] { return !alert.loaded() && state.pollGate.pollsMayRun(); }, 60000));
        QVERIFY(!state.link().bEmStopActive);
        state.queue.QueueNCECommand(QByteArray::fromHex("0501A200030414"));
        QVERIFY(QTest::qWaitFor([&] { return lines().contains(QStringLiteral("A2 00 03 04 14")); }, 60000));

        // Resume clicked and Pause pressed at once, before the server has served the Resume: a new stop, carried
        // out on the line and shown with Resume, that leaves the track powered as a stop does.
        QTest::keyClick(window.get(), Qt::Key_Pause);
        QVERIFY(QTest::qWaitFor([&] { return alert.loaded() && alert.resumeVisible(); }, 60000));
        QPushButton *resume = window->alert().cmdResume();
        QVERIFY(resume->isVisible());
        const qsizetype resumed = lines().size();
        QTest::mouseClick(resume, Qt::LeftButton);
        QVERIFY(!alert.loaded());
        QTest::keyClick(window.get(), Qt::Key_Pause);
        QVERIFY(QTest::qWaitFor([&] { return alert.loaded() && alert.resumeVisible(); }, 60000));
        QCOMPARE(alert.subject(), QStringLiteral("Emergency Stop Activated !"));
        QVERIFY(state.link().bEmStopActive);
        const QStringList again = lines().mid(resumed);
        QVERIFY2(again.contains(QStringLiteral("93 60 00 41 41")), qPrintable(again.join(QLatin1Char(','))));
        QStringList power;
        for (const QString &l : again)
            if (l == QLatin1String("89") || l == QLatin1String("8B"))
                power << l;
        QCOMPARE(power.value(power.size() - 1), QStringLiteral("89"));
        QTest::mouseClick(resume, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !alert.loaded() && state.pollGate.pollsMayRun(); }, 60000));
        state.queue.QueueNCECommand(QByteArray::fromHex("0501A200030415"));
        QVERIFY(QTest::qWaitFor([&] { return lines().contains(QStringLiteral("A2 00 03 04 15")); }, 60000));

        backups.reset();
        operate.reset();
        items.reset();
        link.reset();
        window.reset();
        sim.write("quit\n");
        if (!sim.waitForFinished(3000))
            sim.kill();
        sim.waitForFinished(3000);
    }
};

MORVANE_QTEST_MAIN(EmergencyStopEndToEnd)
#include "EmergencyStopEndToEndTest.moc"
