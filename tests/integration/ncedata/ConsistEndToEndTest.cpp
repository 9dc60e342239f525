// As a user would, against a simulated PowerPro and a PowerCab behind the USB interface: View > Consist Status
// reads the station's consists (one consist set up in its memory shows as held by the station only), the consist
// is transferred into the item list with its rear reversed, and Clear removes it from the station: the kill
// commands on a PowerPro, the members' CV19 releases and the emptied memory record on the PowerCab.
#include "backup/FileDialogs.h"
#include "backup/ScriptedFileChooser.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "ncedata/ConsistMenus.h"
#include "ncedata/frmNCECnstSetup.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "../common/SimControl.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

class Sim
{
public:
    bool start(const QString &system, const QString &pty, const QString &log)
    {
        m_proc.start(qEnvironmentVariable("MORVANE_BIN_DIR") + QStringLiteral("/ncesim"),
                     {QStringLiteral("--system"), system, QStringLiteral("--link"), pty, QStringLiteral("--log"), log});
        m_log = log;
        return m_proc.waitForStarted(5000) && QTest::qWaitFor([&] { return QFileInfo::exists(pty); }, 10000);
    }
    ~Sim()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.write("quit\n");
        if (!m_proc.waitForFinished(3000)) {
            m_proc.kill();
            m_proc.waitForFinished(3000);
        }
    }
    QByteArray dump(std::uint32_t at, int length) { return m_control.dump(at, length); }
    void poke(std::uint32_t at, const QByteArray &bytes) { m_control.poke(at, bytes); }
    QStringList received() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QProcess m_proc;
    SimControl m_control{m_proc};
    QString m_log;
};

} // namespace

class ConsistEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void readTransferAndClear_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<int>("consist");
        QTest::addColumn<uint>("at");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("cleared");
        // PowerPro: consist 12's lead 3 at 0xF518, its rear 1234 at 0xF618 (high byte first).
        QTest::newRow("PowerPro") << "powerpro" << 12 << 0xF518u << QByteArray::fromHex("0003")
                                  << QStringList{QStringLiteral("A2 00 0C 11 00"), QStringLiteral("A2 00 0C 11 00")};
        // PowerCab: consist 120's record at 0x0D38, low byte first: lead 3, rear 1234.
        QTest::newRow("PowerCab") << "powercab" << 120 << 0x0D38u << QByteArray::fromHex("0300D2C4")
                                  << QStringList{QStringLiteral("AE 00 03 00 13 00"), QStringLiteral("AE 00 03 00 13 00"),
                                                 QStringLiteral("AE C4 D2 00 13 00"), QStringLiteral("AE C4 D2 00 13 00"),
                                                 QStringLiteral("B3 0D 38"), QStringLiteral("B4 00")};
    }

    void readTransferAndClear()
    {
        QFETCH(QString, system);
        QFETCH(int, consist);
        QFETCH(uint, at);
        QFETCH(QByteArray, record);
        QFETCH(QStringList, cleared);
        QTemporaryDir dir;
        Sim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(system, pty, dir.filePath(QStringLiteral("received.log"))));
        sim.poke(at, record);
        if (system == QLatin1String("powerpro"))
            sim.poke(0xF618, QByteArray::fromHex("C4D2"));

        Settings settings;
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), pty);
        settings.Sync();
        const QString list = dir.filePath(QStringLiteral("Layout.itl"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), list));
        MorvaneState state;
        auto window = std::make_unique<frmMorvane>(state, settings);
        ScriptedMessages messages;
        window->setMessageService(&messages);
        ScriptedFileChooser files;
        FileDialogs::install(*window, &files);
        auto link = std::make_unique<LinkAttach>(*window, state, settings);
        auto items = std::make_unique<ItemListAttachment>(*window, state, settings);
        auto consists = std::make_unique<ConsistMenus>(*window, state, *link, *items, settings);
        frmMorvane::StartOptions options;
        options.showSplash = false;
        options.arguments = {list};
        window->Form_Load(options);
        window->show();
        link->start();
        LinkController &ctl = link->session().link();
        auto idle = [&] {
            return state.link().bConnected && state.link().bSystemFound && state.startup().bStartupDone &&
                   !state.link().bNCECabRescan && !state.transfers().bNCECabs && state.transfers().bCabDataRead &&
                   !ctl.transferBusy() && state.queue.bQueueEmpty() && state.items().bItemListLoaded;
        };
        QVERIFY2(QTest::qWaitFor(idle, 180000), qPrintable(messages.titles().join(QLatin1Char(','))));
        QVERIFY(window->itemEnabled(QStringLiteral("mnuViewConsists")));

        // View > Consist Status - Cmnd Stn / Item List: the window fills once the station's consists are read.
        window->action(QStringLiteral("mnuViewConsists"))->trigger();
        frmNCECnstSetup *form = consists->window();
        QVERIFY(form && form->isVisible());
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY2(QTest::qWaitFor([&] { return form->ready(); }, 120000),
                 qPrintable(messages.titles().join(QLatin1Char(','))));
        auto *grid = form->findChild<QTableWidget *>(QStringLiteral("fxgCnsts"));
        QTableWidgetItem *cell = grid->item(consist % 10, consist / 10);
        QCOMPARE(state.consists().sCnstStatus[consist], QChar(u'C'));
        QCOMPARE(cell->background().color(), ConsistManager::colour(ConsistManager::kSourceOnly));

        // Select it, transfer it with the rear reversed.
        const QRect r = grid->visualRect(grid->model()->index(consist % 10, consist / 10));
        QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("lblCnstOwner"))->text(), QStringLiteral("NCE"));
        const size_t before = items->listState().ItemList.size();
        form->findChild<QPushButton *>(QStringLiteral("cmdCnstTrans"))->click();
        form->findChild<QRadioButton *>(QStringLiteral("optLocoDir11"))->click();
        form->findChild<QPushButton *>(QStringLiteral("cmdDirsConf"))->click();
        QVERIFY(items->listState().ItemList.size() > before);
        QCOMPARE(state.consists().sCnstStatus[consist], QChar(u'B'));
        const clsItem &made = items->listState().ItemList[before];
        QCOMPARE(made.ItemType(), clsItem::TypeConsist);
        QCOMPARE(int(made.MainCV(18)), consist);
        QCOMPARE(int(made.MainCV(61)), 0x20);

        // Clear, confirmed: the station loses the consist.
        const int sent = int(sim.received().size());
        messages.answer(Msg::OK);
        auto *clear = form->findChild<QPushButton *>(QStringLiteral("cmdCnstClear"));
        QVERIFY(clear->isEnabled());
        clear->click();
        // A memory read the window asked for before may still reach the station between the commands.
        const auto commandsSince = [&] {
            QStringList commands = sim.received().mid(sent);
            commands.removeIf([](const QString &c) { return c.startsWith(QLatin1String("8F ")); });
            return commands;
        };
        QVERIFY(QTest::qWaitFor([&] { return state.queue.bQueueEmpty() && commandsSince().size() >= cleared.size(); },
                                60000));
        QCOMPARE(commandsSince().mid(0, cleared.size()), cleared);
        QCOMPARE(state.consists().sCnstStatus[consist], QChar(u'A'));
        if (system == QLatin1String("powercab"))
            QVERIFY(QTest::qWaitFor([&] { return sim.dump(at, 8) == QByteArray(8, '\0'); }, 60000));

        // Close gives the menus back.
        form->findChild<QPushButton *>(QStringLiteral("cmdNCECnstQuit"))->click();
        QVERIFY(QTest::qWaitFor([&] { return consists->window() == nullptr; }, 10000));
        QVERIFY(window->itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY(window->itemEnabled(QStringLiteral("mnuView")));
        QCOMPARE(state.iOpenEditors, 0);

        consists.reset();
        items.reset();
        link.reset();
        window.reset();
    }
};

QTEST_MAIN(ConsistEndToEnd)
#include "ConsistEndToEndTest.moc"
