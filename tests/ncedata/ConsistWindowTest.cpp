// The consist manager window driven as a user drives it: the backup-file view (grid, selection, a transfer
// with chosen directions), and the command-station view's opening (the read it asks for, the link it takes, the
// not-connected message and the once-per-run USB warning) and Activate sending its commands.
#include "TestMain.h"
#include "ncedata/frmNCECnstSetup.h"

#include "ConsistFakeList.h"
#include "platform/ScriptedMessages.h"
#include "KeyboardUser.h"
#include "PressWhileMessageOpen.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// Stands in for the application around the window. Messages go to the scripted service unless
// service is set, and each call records what the window asked for so the tests can check it.
class ConsistWindowFakeHost : public ConsistManagerHost
{
public:
    ScriptedMessages scripted;
    bool isConnected = false;
    ConsistCommands::Connection conn = ConsistCommands::Connection::Serial;
    // readPending holds the window waiting until a test clears it. closed records windowClosed,
    // and editors decides whether CV editors count as open.
    bool readAsked = false, readPending = false, linkTaken = false, closed = false, editors = false;
    std::vector<QByteArray> queued;

    MessageService *service = nullptr; // instead of the scripted one
    MessageService &messages() override { return service ? *service : scripted; }
    bool connected() const override { return isConnected; }
    ConsistCommands::Connection connection() const override { return conn; }
    bool cvEditorsOpen() const override { return editors; }
    // A read is asked for only when connected, and it then stays pending until the test sets
    // readPending false.
    bool requestStationRead() override
    {
        readAsked = isConnected;
        readPending = readAsked;
        return readAsked;
    }
    bool stationReadPending() const override { return readPending; }
    // Grants the link at once, inside the call, so the window carries on without waiting.
    void takeLink(QObject *, std::function<void(bool)> granted) override
    {
        linkTaken = true;
        granted(true);
    }
    // Keeps every command in queue order and reports success, so tests can compare all the bytes
    // the window sent.
    bool queueCommands(const std::vector<QByteArray> &commands) override
    {
        queued.insert(queued.end(), commands.begin(), commands.end());
        return true;
    }
    bool waitQueueEmpty() override { return true; }
    bool sameStation = true; // the station connected is the one the window read
    bool sameStationOrSay() override { return sameStation; }
    void emergencyStop() override {}
    void windowClosed() override { closed = true; }
};

struct Rig {
    MorvaneState state;
    ConsistViewState view;
    ConsistFakeList list{state};
    ConsistWindowFakeHost host;
    // A QPointer goes null when the window is freed elsewhere, which the close-while-message test
    // waits for. The destructor then deletes a null pointer, which does nothing.
    QPointer<frmNCECnstSetup> form;

    frmNCECnstSetup &open()
    {
        form = new frmNCECnstSetup(state, view, list, host);
        form->show();
        return *form;
    }
    ~Rig() { delete form.data(); }
    // Finds a child widget by its object name, or null if there is none.
    template <typename W> W *child(const char *name) { return form->findChild<W *>(QLatin1String(name)); }
    // The grid holds ten addresses per column: address a is at row a % 10, column a / 10, so 127
    // is row 7, column 12.
    QTableWidgetItem *cell(int a) { return child<QTableWidget>("fxgCnsts")->item(a % 10, a / 10); }
    // Presses the mouse at the centre of an address's cell, as a user selecting it would.
    void press(int a)
    {
        auto *grid = child<QTableWidget>("fxgCnsts");
        const QRect r = grid->visualRect(grid->model()->index(a % 10, a / 10));
        QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
};

} // namespace

class ConsistWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // A screen reader reads each cell of the grid as its address and who holds it, as the owner label names them,
    // and beside it which addresses its column holds and the digit its row ends in.
    void gridReadsEachAddressAndWhoHoldsIt()
    {
        Rig rig;
        rig.view.bFromBackupFile = true;
        // 12 is marked station-only in the backup file, so its owner is read as "Backup File".
        rig.view.backup.sCnstStatus[12] = u'C';
        rig.list.refresh();
        rig.open();
        auto *grid = rig.child<QTableWidget>("fxgCnsts");
        // cellName takes the row and then the column: row 2, column 1 is address 12.
        QCOMPARE(keys::cellName(grid, 2, 1), QStringLiteral("Consist 12 - Backup File"));
        QCOMPARE(keys::cellHeaders(grid, 2, 1), (QStringList{QStringLiteral("Consists 10 to 19"), QStringLiteral("Ending in 2")}));
        QCOMPARE(keys::cellName(grid, 3, 1), QStringLiteral("Consist 13 - Not in Use"));
        // Addresses 0 and 128 (row 8, column 12) are grid cells but not consist addresses.
        QCOMPARE(keys::cellName(grid, 0, 0), QStringLiteral("00 - not a consist address"));
        QCOMPARE(keys::cellName(grid, 8, 12), QStringLiteral("128 - not a consist address"));
    }

    void backupViewTransfersWithTheChosenDirections()
    {
        Rig rig;
        rig.view.bFromBackupFile = true;
        // The backup file's consist 12 has lead 3 and rear 1234 (0xC4 0xD2).
        rig.view.backup.CnstLead[1][12] = 3;
        rig.view.backup.CnstRear[0][12] = 0xC4;
        rig.view.backup.CnstRear[1][12] = 0xD2;
        rig.view.backup.sCnstStatus[12] = u'C';
        rig.list.refresh();
        frmNCECnstSetup &form = rig.open();
        QCOMPARE(form.windowTitle(), QStringLiteral("Defined Consists - Status - Backup File"));
        // The window opens on address 127, shown bold. The backup view hides Clear and Activate.
        QVERIFY(rig.cell(127)->font().bold());
        QVERIFY(rig.child<QPushButton>("cmdCnstClear")->isHidden());
        QVERIFY(rig.child<QPushButton>("cmdCnstActiv")->isHidden());
        QCOMPARE(rig.cell(12)->background().color(), ConsistManager::colour(ConsistManager::kSourceOnly));
        QCOMPARE(rig.cell(0)->background().color(), ConsistManager::colour(ConsistManager::kNoAddress));

        // Cells that are no consist address change nothing.
        for (int a : {0, 128, 129}) {
            // 0, 128 and 129 (row 9, column 12) are not consist addresses, so pressing them keeps
            // 127 selected.
            rig.press(a);
            QCOMPARE(form.iCnstAddr(), 127);
        }
        rig.press(12);
        QCOMPARE(form.iCnstAddr(), 12);
        QVERIFY(!rig.cell(127)->font().bold());
        QCOMPARE(rig.child<QLabel>("lblCnstOwner")->text(), QStringLiteral("Backup File"));
        QCOMPARE(rig.child<QLineEdit>("txtLocoAddr5")->text(), QStringLiteral("1234"));
        // Lead 3 is not found, because the list is empty.
        QCOMPARE(rig.child<QLineEdit>("txtLocoDesc0")->text(), QStringLiteral("Item not found in Loaded Item List"));

        auto *transfer = rig.child<QPushButton>("cmdCnstTrans");
        QVERIFY(transfer->isEnabled());
        // Transfer first asks for directions. The grid is hidden and Quit disabled until they are
        // confirmed, with one direction option checked to begin with.
        transfer->click();
        QVERIFY(rig.child<QTableWidget>("fxgCnsts")->isHidden());
        QVERIFY(!rig.child<QPushButton>("cmdNCECnstQuit")->isEnabled());
        QVERIFY(rig.child<QRadioButton>("optLocoDir10")->isChecked());
        rig.child<QRadioButton>("optLocoDir11")->click(); // the rear runs reversed
        rig.child<QPushButton>("cmdDirsConf")->click();
        QVERIFY(!rig.child<QTableWidget>("fxgCnsts")->isHidden());
        QVERIFY(rig.child<QPushButton>("cmdNCECnstQuit")->isEnabled());

        // The consist plus one new locomotive each for lead and rear.
        QCOMPARE(rig.list.list.size(), size_t(3));
        // Reversing the rear gives direction byte 0x20 and the rear's CV19 0x8C (12 with bit 0x80
        // set), as in the manager test's transfer with 0x20.
        QCOMPARE(rig.list.list[0].MainCV(61), quint8(0x20));
        QCOMPARE(rig.list.list[2].MainCV(18), quint8(0x8C));
        // The file's status goes from 'C' to 'B', and the cell colour and owner label follow it.
        QCOMPARE(rig.view.backup.sCnstStatus[12], QChar(u'B'));
        QCOMPARE(rig.cell(12)->background().color(), ConsistManager::colour(ConsistManager::kBoth));
        QCOMPARE(rig.child<QLabel>("lblCnstOwner")->text(), QStringLiteral("Morvane+Bk'File"));

        // Quitting leaves the backup view and remembers the selected address for the next opening.
        // No message is asked.
        rig.child<QPushButton>("cmdNCECnstQuit")->click();
        QVERIFY(rig.host.closed);
        QVERIFY(!rig.view.bFromBackupFile);
        QCOMPARE(rig.view.iLastConsist, 12);
        QVERIFY(rig.host.scripted.asked().isEmpty());
    }

    // Close pressed through the accessibility interface while the window's message is open: the window closes,
    // and is freed only once the message has returned to the handler that asked for it.
    void closedWhileItsMessageIsOpenIsFreedAfterIt()
    {
        Rig rig;
        rig.view.bFromBackupFile = true;
        rig.view.backup.CnstLead[1][12] = 3;
        rig.view.backup.CnstRear[0][12] = 0xC4;
        rig.view.backup.sCnstStatus[12] = u'C';
        rig.list.refresh();
        // This message service presses its button while a message is open; the checks read
        // pressed, freedWhileOpen and titles from it.
        PressWhileMessageOpen press;
        rig.host.service = &press;
        // With CV editors open, Transfer stops with its message, and Quit is pressed while that
        // message is up.
        rig.host.editors = true; // Transfer answers with its message, that CV edit windows are open
        frmNCECnstSetup &form = rig.open();
        rig.press(12);
        press.button = rig.child<QPushButton>("cmdNCECnstQuit");
        press.watched = &form;
        rig.child<QPushButton>("cmdCnstTrans")->click();
        QVERIFY(press.pressed);
        QVERIFY(rig.host.closed);
        QVERIFY(!press.freedWhileOpen);
        QCOMPARE(press.titles, QStringList{QStringLiteral("Item CV Edits Active")});
        // The window is freed only after the message returns; this waits up to a minute for the
        // pointer to go null.
        QVERIFY(QTest::qWaitFor([&] { return rig.form.isNull(); }, 60000));
        // The refused transfer sent nothing.
        QVERIFY(rig.host.queued.empty());
    }

    void stationViewOpeningDependsOnTheConnection()
    {
        // firstTitles and secondTitles are the message titles expected on the first and the second
        // opening of the same rig.
        struct Case {
            const char *what;
            bool connected;
            ConsistCommands::Connection conn;
            QStringList firstTitles, secondTitles;
        };
        const QString notConnected = QStringLiteral("NCE Command Station Not Connected");
        const QString usb = QStringLiteral("NCE PowerCab/SmartBooster Connected");
        const Case cases[] = {
            {"not connected", false, ConsistCommands::Connection::Serial, {notConnected}, {notConnected}},
            {"serial PowerPro", true, ConsistCommands::Connection::Serial, {}, {}},
            {"USB: warned once a run", true, ConsistCommands::Connection::UsbWithMemory, {usb}, {}},
        };
        for (const Case &c : cases) {
            Rig rig;
            rig.host.isConnected = c.connected;
            rig.host.conn = c.conn;
            // Opens the window twice on one rig, with fresh scripted messages each time, so a
            // warning given once a run shows only in the first list.
            for (const QStringList &titles : {c.firstTitles, c.secondTitles}) {
                rig.host.scripted = ScriptedMessages();
                frmNCECnstSetup &form = rig.open();
                QSignalSpy filled(&form, &frmNCECnstSetup::filled);
                // Right after opening, before anything is filled, the owner label reads "Updating
                // . . .".
                QCOMPARE(rig.child<QLabel>("lblCnstOwner")->text(), QStringLiteral("Updating . . ."));
                QVERIFY2(rig.host.readAsked == c.connected, c.what);
                // When connected, the window waits on the station read: nothing is filled while
                // readPending is set, and clearing it lets the fill go on.
                if (c.connected) {
                    QTest::qWait(200); // the window waits for the read and shows nothing meanwhile
                    QCOMPARE(filled.count(), 0);
                    rig.host.readPending = false;
                }
                QVERIFY(filled.wait(60000));
                // The link is taken only when there is a connection.
                QCOMPARE(rig.host.linkTaken, c.connected);
                QCOMPARE(rig.host.scripted.titles(), titles);
                // Each opening selects 127 again.
                QVERIFY(rig.cell(127)->font().bold());
                rig.child<QPushButton>("cmdNCECnstQuit")->click();
                QVERIFY(rig.host.closed);
                // Reset so the second opening's checks start clear.
                rig.host.closed = false;
                rig.host.linkTaken = false;
            }
        }
    }

    void activateSendsTheConsistAndMarksIt()
    {
        Rig rig;
        rig.host.isConnected = true;
        rig.host.conn = ConsistCommands::Connection::Serial;
        rig.list.list.push_back(ConsistFakeList::loco(QStringLiteral("Three"), 3, clsItem::TypeMultiple));
        // Consist 5 has lead 3, whose locomotive is listed. With iLastConsist 5, the window
        // selects it on opening.
        rig.list.list.push_back(ConsistFakeList::consist(5, {{{0, 3}, {}, {}, {}, {}, {}}}));
        rig.list.refresh();
        rig.view.iLastConsist = 5;
        frmNCECnstSetup &form = rig.open();
        QSignalSpy filled(&form, &frmNCECnstSetup::filled);
        // Lets the fill proceed at once instead of waiting on the read.
        rig.host.readPending = false;
        QVERIFY(filled.wait(60000));
        // Listed only, so Activate is offered.
        QCOMPARE(rig.cell(5)->background().color(), ConsistManager::colour(ConsistManager::kListOnly));
        auto *activate = rig.child<QPushButton>("cmdCnstActiv");
        QVERIFY(activate->isEnabled());

        // A CV editor open: refused, nothing sent.
        rig.host.editors = true;
        activate->click();
        QCOMPARE(rig.host.scripted.titles(), QStringList{QStringLiteral("Item CV Edits Active")});
        QVERIFY(rig.host.queued.empty());
        rig.host.editors = false;

        // Cancel on the confirmation: nothing sent.
        rig.host.scripted.answer(Msg::Cancel);
        activate->click();
        QVERIFY(rig.host.queued.empty());

        // The station changed while the question was up: nothing sent, nothing marked.
        rig.host.scripted.answer(Msg::OK);
        // When sameStationOrSay returns false after the question, activation stops: no commands
        // are sent, and the cell and button are unchanged.
        rig.host.sameStation = false;
        activate->click();
        QVERIFY(rig.host.queued.empty());
        QCOMPARE(rig.cell(5)->background().color(), ConsistManager::colour(ConsistManager::kListOnly));
        QVERIFY(activate->isEnabled());
        rig.host.sameStation = true;

        rig.host.scripted.answer(Msg::OK);
        activate->click();
        // The one queued byte array equals the serial command the manager test expects for a
        // lead-only consist 5.
        QCOMPARE(rig.host.queued, (std::vector<QByteArray>{QByteArray::fromHex("0501A20003") + QByteArray::fromHex("0B05")}));
        QCOMPARE(rig.cell(5)->background().color(), ConsistManager::colour(ConsistManager::kBoth));
        QCOMPARE(rig.child<QLabel>("lblCnstOwner")->text(), QStringLiteral("Morvane + NCE"));
        // Activate is now disabled and Clear enabled, and both the consist and its lead item read
        // active.
        QVERIFY(!activate->isEnabled());
        QVERIFY(rig.child<QPushButton>("cmdCnstClear")->isEnabled());
        QVERIFY(rig.list.list[1].isConsistActive());
        QVERIFY(rig.list.list[0].isConsistActive());
    }
};

MORVANE_QTEST_MAIN(ConsistWindowTest)
#include "ConsistWindowTest.moc"
