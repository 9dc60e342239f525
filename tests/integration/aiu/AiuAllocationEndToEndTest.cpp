// As a new user would: the program starts with the demonstration item list and the automatic AIU allocation load
// switched on, connects through its own command server to a simulated PowerPro with an AIU at cab-bus address 5,
// loads the demonstration allocation after connecting, and an input of that AIU changed on the station turns
// into the sensed position on the accessory panel watching the turnout, and into a block's occupancy, which the
// demonstration mimic set shows on its block cells from the moment it is loaded.
#include "TestMain.h"
#include "aiu/AiuAttachment.h"
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/QtItemListHost.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "mimic/CellPictures.h"
#include "mimic/MimicAttachment.h"
#include "mimic/MimicPainter.h"
#include "operate/OperateAttachment.h"
#include "operate/frmOperAcsy.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "../common/SimControl.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

class Sim
{
public:
    bool start(const QString &system, const QString &pty)
    {
        m_proc.start(qEnvironmentVariable("MORVANE_BIN_DIR") + QStringLiteral("/ncesim"),
                     {QStringLiteral("--system"), system, QStringLiteral("--link"), pty});
        return m_proc.waitForStarted(60000) && QTest::qWaitFor([&] { return QFileInfo::exists(pty); }, 60000);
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
    bool control(const QString &line) { return m_control.request(line).ok; }
    void poke(std::uint32_t at, const QByteArray &bytes) { m_control.poke(at, bytes); }

private:
    QProcess m_proc;
    SimControl m_control{m_proc};
};

} // namespace

class AiuAllocationEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void anAiuInputMovesATurnoutOnItsPanel()
    {
        QTemporaryDir dir;
        Sim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(QStringLiteral("powerpro"), pty));
        // An AIU answers at cab-bus address 5 (its page's status byte), all inputs clear.
        sim.poke(0x8D65, QByteArray(1, char(0x83)));
        QVERIFY(sim.control(QStringLiteral("aiu 5 0000")));

        Settings settings; // the server reads its ports from the same file
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), pty);
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("AIULoadAuto"), QStringLiteral("1"));
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadItemList"), QStringLiteral("0"));
        settings.Sync();
        MorvaneState state;
        auto window = std::make_unique<frmMorvane>(state, settings);
        ScriptedMessages messages;
        window->setMessageService(&messages);
        ScriptedFileChooser files;
        FileDialogs::install(*window, &files);
        auto link = std::make_unique<LinkAttach>(*window, state, settings);
        auto items = std::make_unique<ItemListAttachment>(*window, state, settings);
        auto operate = std::make_unique<OperateAttachment>(*window, state, *items);
        auto aiu = std::make_unique<AiuAttachment>(*window, state, settings);
        auto mimic = std::make_unique<MimicAttachment>(*window, state, settings);
        items->bindLink(*link);
        operate->bindLink(*link);
        aiu->bindLink(*link);
        mimic->bindLink(*link);
        mimic->bindOperate(*operate);
        frmMorvane::StartOptions options;
        options.showSplash = false;
        options.exampleDirs = {QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists")};
        window->Form_Load(options);
        // The demonstration files were copied at first start; the allocation is the automatic one.
        const QString lists = state.sItemListDir;
        const QString allocation = QDir(lists).filePath(QStringLiteral("AIU-Allocation-Demo-44.abk"));
        QVERIFY(QFileInfo::exists(allocation));
        // A copy left in this test's home by an older build is not replaced at start: use this build's file.
        QFile::remove(allocation);
        QVERIFY(
            QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/AIU-Allocation-Demo-44.abk"), allocation));
        QVERIFY(state.aiu().bAutoLoadAIU);
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastAIUFile"), allocation);
        window->show();
        link->start();

        // Connected, the allocation loaded by the link and the AIU found by the cab scan.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return state.link().bConnected && state.aiu().bAIUAllocLoaded &&
                                state.transfers().iNumDetAIUs > 0;
                     },
                     180000),
                 qPrintable(messages.titles().join(QLatin1Char(','))));
        QCOMPARE(state.aiu().sAIUAllocFile, allocation);
        QVERIFY(window->itemChecked(QStringLiteral("mnuFileAIUAlloc")));
        QCOMPARE(window->button(QStringLiteral("AIUAlloc"))->toolTip(),
                 QStringLiteral("Loaded - AIU-Allocation-Demo-44.abk"));
        QCOMPARE(state.transfers().DetAIUList[0], 5);
        QCOMPARE(state.turnouts().TurnoutTable[6][3], 5 * 16 + 5); // input 6 senses turnout 6

        // The demonstration list is opened, and the crossover accessory's panel watches turnout 6.
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("Command"),
                             QDir(lists).filePath(QStringLiteral("MV-Tutorial-Demo-44.itl")));
        QVERIFY(QTest::qWaitFor([&] { return state.items().bItemListLoaded; }, 60000));
        ItemListController &list = items->controller();
        int row = 0;
        for (int r = 1; r <= list.shownRows() && row == 0; ++r)
            if (items->listState().ItemList[size_t(list.indexAtRow(r))].Description().trimmed() ==
                QLatin1String("Station Crossovers"))
                row = r;
        QVERIFY(row > 0);
        const QString key = ItemListState::rowKey(list.indexAtRow(row));
        list.selectOnlyRow(row);
        list.itemClick(row);
        window->runHandler(QStringLiteral("mnuItemOperate"));
        QPointer<frmOperAcsy> panel =
            qobject_cast<frmOperAcsy *>(QtItemListHost::findWindow(QStringLiteral("OperateAcsy") + key));
        QVERIFY(panel);
        panel->model().setProgramMode(true);
        panel->model().setAddressText(QStringLiteral("0006"));
        QVERIFY(panel->model().validateAddress());

        // Input 6 set on the station: turnout 6 sensed Normal on the panel and in the turnout table.
        QVERIFY(sim.control(QStringLiteral("aiu 5 0020")));
        QVERIFY(QTest::qWaitFor([&] { return panel && panel->model().sensedNormal(); }, 60000));
        QVERIFY(state.turnouts().TurnoutTable[6][0] & 0x200);
        QCOMPARE(state.aiu().AIUInputStates[5][5], QStringLiteral("N"));
        // Input 7 senses block 10, the up platform of the demonstration station diagram: clear means occupied,
        // set means empty.
        QVERIFY(state.blocks().BlockTable[10] & 0x800);
        // Block 10 was sensed occupied before the demonstration mimic set is loaded: its terminal and its open
        // platform track show the occupied pictures as soon as the set is loaded.
        files.answer(QDir(lists).filePath(QStringLiteral("VudoVizid-MimicList-Demo-44.lmd")));
        window->runHandler(QStringLiteral("mnuMimicLoad"));
        QVERIFY(state.mimic().bMimicSetLoaded);
        const auto platform = [&](int c) {
            return CellPictures::key(MimicPainter::look(mimic->mimicState().MimicSet.at(0), c, 5, state).picture);
        };
        QCOMPARE(platform(0), QStringLiteral("J8000"));
        QCOMPARE(platform(3), QStringLiteral("J1122"));
        QVERIFY(sim.control(QStringLiteral("aiu 5 0060")));
        QVERIFY(QTest::qWaitFor([&] { return !(state.blocks().BlockTable[10] & 0x800); }, 60000));
        QCOMPARE(platform(3), QStringLiteral("K1122"));
        QCOMPARE(state.blocks().BlockTable[10] & 0x3FF, 5 * 16 + 6);
        // Input 6 clear again: Reverse.
        QVERIFY(sim.control(QStringLiteral("aiu 5 0040")));
        QVERIFY(QTest::qWaitFor([&] { return panel && !panel->model().sensedNormal(); }, 60000));
        QVERIFY(!(state.turnouts().TurnoutTable[6][0] & 0x200));

        if (panel)
            panel->close();
        mimic.reset();
        aiu.reset();
        operate.reset();
        items.reset();
        link.reset();
        window.reset();
    }
};

MORVANE_QTEST_MAIN(AiuAllocationEndToEnd)
#include "AiuAllocationEndToEndTest.moc"
