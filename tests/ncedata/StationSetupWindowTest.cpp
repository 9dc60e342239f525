// The setup window as a user drives it: filled from an area read, digits typed into its boxes with their
// checks and marks, Transfer Changes putting the changed groups on the line, the baud-rate question, and the
// two resets with their questions, confirmation code and the link dropped and searched anew.
#include "TestMain.h"
#include "ModalMessages.h"
#include "ncedata/SetupNumberBox.h"
#include "ncedata/StationSetupMenus.h"
#include "ncedata/frmNCECmndSetup.h"
#include "ncedata/frmNCESysReset.h"
#include "core/CommandLog.h"
#include "core/CommandQueue.h"
#include "platform/ScriptedMessages.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEventLoop>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using nce::setup::Layout;

namespace {

// The fake host records every call as a line in events and answers each write through its own
// CommandQueue on a later turn of the event loop. Tests can therefore see the window in the state
// where a write is pending and not yet answered.
struct StationSetupWindowFakeHost : StationSetupHost {
    QStringList events; // "direct HEX", "queue HEX", "drop", "search", "trace TEXT", "closed", "estop"
    ScriptedMessages boxes;
    // This points at the scripted boxes by default; a test can point it at ModalMessages to get a
    // real nested loop.
    MessageService *service = &boxes;
    // Runs after "closed" is recorded, letting a test act at the moment the window reports that it
    // has closed.
    std::function<void()> onClosed;
    CommandLog log;
    // C++ builds members in declaration order, so log is constructed before queue takes a
    // reference to it; swapping the two declarations would hand queue an unbuilt log.
    CommandQueue queue{log};
    // What the station makes of every write, told a moment after it was sent; by its hex, else `outcome`.
    WriteOutcome outcome = WriteOutcome::Acknowledged;
    // Keyed by the uppercase hex that events records; any command not listed gets outcome instead.
    QHash<QString, WriteOutcome> outcomes;

    // A direct write skips the queue but still takes a serial from it, so it is settled the same
    // way as a queued write.
    quint64 sendDirect(const QByteArray &c) override
    {
        events << QStringLiteral("direct ") + hex(c);
        const quint64 serial = queue.newSerial();
        answer(serial, c);
        return serial;
    }
    QueueResult queueCommand(const QByteArray &c) override
    {
        events << QStringLiteral("queue ") + hex(c);
        const QueueResult r = queue.GenCmdPkt(c, 0, 0, 0);
        answer(r.serial, c);
        return r;
    }
    void answer(quint64 serial, const QByteArray &c)
    {
        const WriteOutcome o = outcomes.value(hex(c), outcome);
        // The zero-delay timer defers settle until control returns to the event loop. Without it,
        // a write would be settled before the window could show it as pending.
        QTimer::singleShot(0, &queue, [this, serial, o] { queue.settle(serial, o); });
    }
    CommandQueue &commandQueue() override { return queue; }
    bool connected() const override { return true; }
    // How many more checks find the station the window read; the one after says it changed.
    int sameStationChecks = 1000;
    bool sameStationOrSay() override
    {
        // The post-decrement lets exactly sameStationChecks checks pass. With 1, the first check
        // passes and the second records "refused"; with 0, the very first check fails.
        if (sameStationChecks-- > 0)
            return true;
        events << QStringLiteral("refused");
        return false;
    }
    void dropLink() override { events << QStringLiteral("drop"); }
    void searchLink() override { events << QStringLiteral("search"); }
    void trace(const QString &t) override { events << QStringLiteral("trace ") + t; }
    void emergencyStop() override { events << QStringLiteral("estop"); }
    void setupClosed() override
    {
        events << QStringLiteral("closed");
        if (onClosed)
            onClosed();
    }
    MessageService *messages() override { return service; }
    static QString hex(const QByteArray &c) { return QString::fromLatin1(c.toHex().toUpper()); }
    QStringList sent() const
    {
        // Keeps only the writes, in send order, dropping traces, drops, searches and closes.
        QStringList out;
        for (const QString &e : events)
            if (e.startsWith(QLatin1String("direct ")) || e.startsWith(QLatin1String("queue ")))
                out << e;
        return out;
    }
};

SetupDelays quick()
{
    // Every pause is set to 5 ms so that resets, closes and hides finish well inside the tests'
    // waits.
    SetupDelays d;
    d.afterSoftReset = d.afterDisconnect = d.beforeClose = d.cancelHide = d.beforeCode = d.afterHardReset =
        d.afterHardDisconnect = d.afterHardConnect = std::chrono::milliseconds(5);
    return d;
}

// The area of a PowerPro: ratio byte 0x29 (6), 5 P in 12-hour mode, program packets 4, highest cabs 63, 9600.
NceSetupData powerPro()
{
    // The offsets are relative to 0xDC00. Byte 0x21 = 20 is the baud byte the window shows as its
    // first rate choice, and 0x23 = 2 is the momentum multiplier.
    QByteArray b(80, '\0');
    b[0x00] = 0x29;
    b[0x04] = 5;
    b[0x05] = 0x50;
    b[0x07] = 4;
    // Every highest-cab byte, including 0xDC11 and 0xDC25, holds 63.
    for (int a : {0x11, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x25})
        b[a] = 63;
    b[0x21] = 20;
    b[0x23] = 2;
    b[0x24] = 1;
    NceSetupData d;
    d.statusHex = QString::fromLatin1(b.toHex().toUpper());
    d.versionText = QStringLiteral(" 6.2.1");
    d.dateText = QStringLiteral("Tue Mar  1 22:30:26 2007");
    return d;
}

// A 32-byte area starting at the layout's first address, with its two bytes placed through
// nce::setup::address rather than fixed offsets. Ratio byte 0x08 decodes as 14 on these kinds, as
// the fill test expects.
NceSetupData small(Layout l)
{
    QByteArray b(32, '\0');
    const int first = nce::setup::range(l).first;
    b[nce::setup::address(l, nce::setup::Setting::ClockRatio) - first] = 0x08;
    b[nce::setup::address(l, nce::setup::Setting::MomentumMultiplier) - first] = 1;
    NceSetupData d;
    d.statusHex = QString::fromLatin1(b.toHex().toUpper());
    // The caption becomes the window title that fillsEachKind expects for every kind other than
    // the PowerPro.
    d.caption = QStringLiteral("NCE Power Cab Command Station Setup");
    d.softVersionLabel = QStringLiteral("USB I'Face Ver + Jumpers");
    return d;
}

template <typename T>
T *find(QWidget *w, const QString &name)
{
    // If the control is missing, the warning names it and the helper returns nullptr, which the
    // callers use at once.
    T *child = w->findChild<T *>(name);
    if (!child)
        qWarning("no control %s", qPrintable(name));
    return child;
}

// Base is the background role of a line edit, where the window shows the changed and written
// marks.
QColor base(QWidget *w) { return w->palette().color(QPalette::Base); }

} // namespace

class StationSetupWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void fillsEachKind_data()
    {
        // The layout is carried as int and cast back with Layout(layout) in the test body.
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<bool>("cabsEnabled");
        QTest::addColumn<bool>("trackPowerEnabled");
        QTest::addColumn<bool>("refreshEnabled");
        QTest::newRow("PowerPro") << int(Layout::PowerPro) << "06" << true << true << true;
        QTest::newRow("PowerCab") << int(Layout::PowerCab) << "14" << false << true << true;
        QTest::newRow("SB5") << int(Layout::SB5) << "14" << false << false << true;
        QTest::newRow("DCC Twin") << int(Layout::DccTwin) << "14" << false << false << false;
    }
    void fillsEachKind()
    {
        QFETCH(int, layout);
        QFETCH(QString, ratio);
        QFETCH(bool, cabsEnabled);
        QFETCH(bool, trackPowerEnabled);
        QFETCH(bool, refreshEnabled);
        StationSetupWindowFakeHost host;
        const auto l = Layout(layout);
        // The PowerPro gets its full area; the other kinds get the small one.
        frmNCECmndSetup w(host, l, l == Layout::PowerPro ? powerPro() : small(l), quick());
        QCOMPARE(find<QLineEdit>(&w, QStringLiteral("txtClockRatio"))->text(), ratio);
        QCOMPARE(find<QWidget>(&w, QStringLiteral("fraHighestCab"))->isEnabled(), cabsEnabled);
        QCOMPARE(find<QWidget>(&w, QStringLiteral("fraBaudRate"))->isEnabled(), cabsEnabled);
        QCOMPARE(find<QWidget>(&w, QStringLiteral("cmdSysReset"))->isEnabled(), cabsEnabled);
        QCOMPARE(find<QWidget>(&w, QStringLiteral("chkMiscOpt_2"))->isEnabled(), trackPowerEnabled);
        QCOMPARE(find<QWidget>(&w, QStringLiteral("chkMiscOpt_5"))->isEnabled(), refreshEnabled);
        // Option 3 may be enabled only on a kind whose highest-cab group is enabled.
        QVERIFY(!find<QWidget>(&w, QStringLiteral("chkMiscOpt_3"))->isEnabled() || cabsEnabled);
        if (l == Layout::PowerPro) {
            QCOMPARE(w.windowTitle(), QStringLiteral("NCE Power Pro Command Station Setup"));
            QCOMPARE(find<QLineEdit>(&w, QStringLiteral("txtClockHour"))->text(), QStringLiteral("17"));
            QCOMPARE(find<QLineEdit>(&w, QStringLiteral("txtPkts_4"))->text(), QStringLiteral("004"));
            QCOMPARE(find<QLabel>(&w, QStringLiteral("lblRevNoRead"))->text(), QStringLiteral(" 6.2.1"));
            // opt1224_0 checked means 12-hour mode, matching hour 5 P shown as 17.
            QVERIFY(find<QRadioButton>(&w, QStringLiteral("opt1224_0"))->isChecked());
            QVERIFY(find<QRadioButton>(&w, QStringLiteral("optBaudRate_0"))->isChecked());
        } else {
            QCOMPARE(w.windowTitle(), QStringLiteral("NCE Power Cab Command Station Setup"));
            QCOMPARE(find<QCheckBox>(&w, QStringLiteral("chkMiscOpt_0"))->text(),
                     QStringLiteral("Selected Loco Refresh Enable"));
            QCOMPARE(w.sClockRatio(), QStringLiteral("783C281E1814110F0D0C0B0A090808"));
        }
    }

    // The tutorial's demonstration window: the clock it shows is the one its data hold.
    void theDemonstrationShowsItsClockAt0628In12HourMode()
    {
        StationSetupWindowFakeHost host;
        // The window is built from the menus' demonstration data instead of a read from a station.
        frmNCECmndSetup w(host, Layout::PowerPro, StationSetupMenus::demoSetupData(), quick());
        QCOMPARE(find<QLineEdit>(&w, QStringLiteral("txtClockHour"))->text(), QStringLiteral("06"));
        QCOMPARE(find<QLineEdit>(&w, QStringLiteral("txtClockMinute"))->text(), QStringLiteral("28"));
        QCOMPARE(find<QLineEdit>(&w, QStringLiteral("txtClockRatio"))->text(), QStringLiteral("06"));
        QVERIFY(find<QRadioButton>(&w, QStringLiteral("opt1224_0"))->isChecked());
        QVERIFY(find<QRadioButton>(&w, QStringLiteral("optClockRun_1"))->isChecked());
    }

    void typingRollsCheckedAndMarked()
    {
        StationSetupWindowFakeHost host;
        frmNCECmndSetup w(host, Layout::PowerPro, powerPro(), quick());
        w.show();
        // Typed keys and focus changes need the window shown and exposed; without that, keyClicks
        // does not reach the boxes.
        QVERIFY(QTest::qWaitForWindowExposed(&w, 60000));
        auto *hour = find<SetupNumberBox>(&w, QStringLiteral("txtClockHour"));
        auto *ratio = find<SetupNumberBox>(&w, QStringLiteral("txtClockRatio"));

        // 1, 2, 3 typed into the hour: on leaving, the third digit has pushed the first out.
        hour->setFocus();
        hour->clear();
        QTest::keyClicks(hour, QStringLiteral("123"));
        hour->leaveCheck();
        QCOMPARE(hour->text(), QStringLiteral("23"));
        // Pink (255, 204, 204) marks a box whose value differs from the stored one.
        QCOMPARE(base(hour), QColor(255, 204, 204));
        QVERIFY(w.flags.bChngTime);
        // Back to the stored value: white again, the flag stays.
        QTest::keyClick(hour, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(hour, QStringLiteral("17"));
        hour->leaveCheck();
        QCOMPARE(base(hour), QColor(Qt::white));
        QVERIFY(w.flags.bChngTime);

        // The ratio: 1, 2 typed over the selection give 12 with no message; leaving marks it.
        ratio->setFocus();
        // Only messages asked after this point are counted, so messages from earlier steps cannot
        // make the checks pass.
        const qsizetype before = host.boxes.asked().size();
        QTest::keyClick(ratio, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ratio, QStringLiteral("12"));
        QCOMPARE(ratio->text(), QStringLiteral("12"));
        ratio->leaveCheck();
        QCoreApplication::processEvents();
        // A ratio of 12 is in range, so neither typing it nor leaving the box raises any message.
        QCOMPARE(host.boxes.asked().size(), before);
        QCOMPARE(ratio->text(), QStringLiteral("12"));
        QVERIFY(w.flags.bChngRatio);
        // Letters are dropped; 5 alone shows 05 after leaving.
        QTest::keyClick(ratio, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ratio, QStringLiteral("x5"));
        QCOMPARE(ratio->text(), QStringLiteral("5"));
        ratio->leaveCheck();
        QCOMPARE(ratio->text(), QStringLiteral("05"));

        // A 0 typed as the ratio's first digit is refused at its key: the stored ratio comes back at once, and
        // one message follows once the key has been handled; leaving adds none.
        w.flags.bChngRatio = false;
        QTest::keyClick(ratio, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ratio, QStringLiteral("0"));
        QCOMPARE(ratio->text(), QStringLiteral("06"));
        ratio->leaveCheck();
        // The message comes later than the key itself, so the test waits for it; a second
        // leaveCheck must not add another.
        QVERIFY(QTest::qWaitFor([&] { return host.boxes.asked().size() == before + 1; }, 60000));
        ratio->leaveCheck();
        QCoreApplication::processEvents();
        QCOMPARE(host.boxes.asked().size(), before + 1);
        QCOMPARE(host.boxes.asked().last().title, QStringLiteral("Entry Value Error"));
        QVERIFY(host.boxes.asked().last().message.startsWith(QStringLiteral("System Clock Ratio must  ")));
        QCOMPARE(ratio->text(), QStringLiteral("06"));
        // The restored value is left selected, so the next digit typed replaces it.
        QCOMPARE(ratio->selectedText(), QStringLiteral("06"));
        QVERIFY(!w.flags.bChngRatio);
        // Pasted text that is no number: one message and the stored value.
        auto *packets = find<SetupNumberBox>(&w, QStringLiteral("txtPkts_0"));
        packets->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("1a"));
        QTest::keyClick(packets, Qt::Key_V, Qt::ControlModifier);
        // The paste is undone at once, putting back what the box stored.
        QCOMPARE(packets->text(), packets->stored());
        packets->leaveCheck();
        QVERIFY(QTest::qWaitFor([&] { return host.boxes.asked().size() == before + 2; }, 60000));
        QCoreApplication::processEvents();
        QCOMPARE(host.boxes.asked().size(), before + 2);
        QVERIFY(host.boxes.asked().last().message.startsWith(QStringLiteral("Number of Packets must be   ")));
        // A value the window put into a box is never refused, though out of range: only what is typed is checked.
        QTest::keyClick(packets, Qt::Key_A, Qt::ControlModifier);
        // setText counts as the window filling the box, not as typing; 999 is out of range for
        // packets but is kept without a message.
        packets->setText(QStringLiteral("999"));
        QTest::keyClick(packets, Qt::Key_Right);
        packets->leaveCheck();
        QCoreApplication::processEvents();
        QCOMPARE(host.boxes.asked().size(), before + 2);
        QCOMPARE(packets->text(), QStringLiteral("999"));
        QVERIFY(!w.flags.bChngPkts);

        // Pause anywhere in the window starts the emergency stop.
        QTest::keyClick(ratio, Qt::Key_Pause);
        // Pause is sent to the ratio box, yet it reaches the emergency stop, so the key is handled
        // for the whole window and not just one box.
        QVERIFY(host.events.contains(QStringLiteral("estop")));
    }

    void transferWritesChangedGroupsAndCloses()
    {
        StationSetupWindowFakeHost host;
        QPointer<frmNCECmndSetup> w = new frmNCECmndSetup(host, Layout::PowerCab, small(Layout::PowerCab), quick());
        w->show();
        // Stopping the clock is the only change; on a PowerCab it goes out as queued writes,
        // unlike the PowerPro's direct ones.
        find<QRadioButton>(w, QStringLiteral("optClockRun_0"))->setChecked(true);
        w->cmdNCECmndOK_Click();
        QCOMPARE(host.sent(), QStringList({QStringLiteral("queue 0301B30050"), QStringLiteral("queue 0201B401")}));
        // Until the station has answered, nothing is shown as written and the window cannot be closed.
        auto *quit = find<QPushButton>(w, QStringLiteral("cmdNCECmndQuit"));
        auto *run = find<QWidget>(w, QStringLiteral("optClockRun_0"));
        QVERIFY(!quit->isEnabled());
        // Green (0xCC, 0xFF, 0xCC) marks a group as written, and it must not appear before the
        // station has answered.
        QVERIFY(run->palette().color(QPalette::Window) != QColor(0xCC, 0xFF, 0xCC));
        QVERIFY(QTest::qWaitFor([&] { return quit->isEnabled(); }, 60000));
        QCOMPARE(quit->text(), QStringLiteral("Close"));
        QVERIFY(!find<QWidget>(w, QStringLiteral("cmdNCECmndOK"))->isEnabled());
        QVERIFY(!find<QWidget>(w, QStringLiteral("fraSysClock"))->isEnabled());
        QCOMPARE(run->palette().color(QPalette::Window), QColor(0xCC, 0xFF, 0xCC));
        // The window deletes itself after its closing pause; the QPointer turns null once that
        // happens.
        QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, 60000));
        QCOMPARE(host.events.last(), QStringLiteral("closed"));
        QVERIFY(host.boxes.asked().isEmpty());
    }

    // A write the station never took (the queue emptied, the link lost) is named, its group is not marked
    // written, and the window stays for the user to close; the groups that went are marked.
    void aLostWriteIsNamedAndTheWindowStays_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("line");
        QTest::newRow("not sent") << int(WriteOutcome::NotSent) << "Number of Packets - Program  -  Not Sent";
        QTest::newRow("no reply") << int(WriteOutcome::NoReply) << "Number of Packets - Program  -  Not Confirmed";
        QTest::newRow("refused") << int(WriteOutcome::Refused)
                                 << "Number of Packets - Program  -  Refused by the Station";
    }
    void aLostWriteIsNamedAndTheWindowStays()
    {
        QFETCH(int, outcome);
        QFETCH(QString, line);
        StationSetupWindowFakeHost host;
        // Only the write of program packets 5 gets the failing outcome; the clock write is
        // acknowledged.
        host.outcomes.insert(QStringLiteral("040197DC0705"), WriteOutcome(outcome));
        QPointer<frmNCECmndSetup> w = new frmNCECmndSetup(host, Layout::PowerPro, powerPro(), quick());
        w->show();
        find<QRadioButton>(w, QStringLiteral("optClockRun_0"))->setChecked(true);
        auto *program = find<SetupNumberBox>(w, QStringLiteral("txtPkts_4"));
        program->setFocus();
        program->selectAll();
        QTest::keyClicks(program, QStringLiteral("5"));
        program->leaveCheck();
        w->cmdNCECmndOK_Click();
        // PowerPro writes go direct, not through the queue.
        QVERIFY(host.sent().contains(QStringLiteral("direct 040197DC0705")));
        QVERIFY(QTest::qWaitFor([&] { return !host.boxes.asked().isEmpty(); }, 60000));
        QCOMPARE(host.boxes.asked().last().title, QStringLiteral("Data Transfer Error"));
        const QString text = host.boxes.asked().last().message;
        QVERIFY2(text.contains(line), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("Please Start Transfer Again")));
        // The clock write succeeded, so the error text leaves it out and its group turns green,
        // while the packets box is not marked.
        QVERIFY(!text.contains(QStringLiteral("System Clock")));
        QCOMPARE(find<QWidget>(w, QStringLiteral("optClockRun_0"))->palette().color(QPalette::Window),
                 QColor(0xCC, 0xFF, 0xCC));
        QVERIFY(find<QWidget>(w, QStringLiteral("txtPkts_4"))->palette().color(QPalette::Base) !=
                QColor(0xCC, 0xFF, 0xCC));
        // Waiting longer than every 5 ms pause shows that the window did not close itself.
        QTest::qWait(50);
        QVERIFY(!w.isNull() && w->isVisible());
        // The values stay in their boxes, and Transfer is there to send them again.
        QVERIFY(find<QPushButton>(w, QStringLiteral("cmdNCECmndOK"))->isEnabled());
        QVERIFY(find<QWidget>(w, QStringLiteral("fraPackets"))->isEnabled());
        QCOMPARE(program->text(), QStringLiteral("005"));
        auto *quit = find<QPushButton>(w, QStringLiteral("cmdNCECmndQuit"));
        QVERIFY(quit->isEnabled());
        quit->click();
        QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, 60000));
    }

    // A refused ratio's message is open when Transfer Changes is pressed through the accessibility interface: the
    // window closes after its pause, and is freed only once the message has returned.
    void transferWhileMessageOpenKeepsWindowUntilItCloses()
    {
        StationSetupWindowFakeHost host;
        ModalMessages modal;
        host.service = &modal;
        QPointer<frmNCECmndSetup> w = new frmNCECmndSetup(host, Layout::PowerPro, powerPro(), quick());
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *ratio = find<SetupNumberBox>(w, QStringLiteral("txtClockRatio"));
        ratio->setFocus();
        ratio->selectAll();
        bool deletedWhileOpen = false;
        // whileOpen runs while the message is up, so the press on Transfer Changes lands inside
        // the message's nested loop.
        modal.whileOpen = [&](const std::function<void()> &done) {
            QAccessibleInterface *ok = QAccessible::queryAccessibleInterface(find<QPushButton>(w, QStringLiteral("cmdNCECmndOK")));
            QVERIFY(ok && ok->actionInterface());
            ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // Once the window has given the polls back, anything it queued for deletion runs inside this loop,
            // as it would while the user reads the message.
            host.onClosed = [&, done] {
                QTimer::singleShot(0, [&, done] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    // If the window had already been deleted inside the open message's loop, this
                    // records it; the test needs it still alive here.
                    deletedWhileOpen = w.isNull();
                    done();
                });
            };
        };
        // A 0 as the ratio's first digit is refused, raising the message, and Tab then leaves the
        // box.
        QTest::keyClick(ratio, Qt::Key_0);
        QTest::keyClick(ratio, Qt::Key_Tab);
        QVERIFY(QTest::qWaitFor([&] { return host.events.contains(QStringLiteral("closed")); }, 60000));
        QVERIFY(!deletedWhileOpen);
        QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, 60000));
        QCOMPARE(modal.shown.size(), 1);
        QVERIFY(modal.shown.front().startsWith(QStringLiteral("System Clock Ratio must  ")));
        // The refused 0 brought back the stored ratio, so the transfer had nothing to send.
        QCOMPARE(host.sent(), QStringList());
    }

    void baudRateChange_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("declined") << false;
        QTest::newRow("confirmed") << true;
    }
    void baudRateChange()
    {
        QFETCH(bool, confirmed);
        StationSetupWindowFakeHost host;
        QPointer<frmNCECmndSetup> w = new frmNCECmndSetup(host, Layout::PowerPro, powerPro(), quick());
        w->show();
        find<QRadioButton>(w, QStringLiteral("optBaudRate_1"))->setChecked(true);
        find<QCheckBox>(w, QStringLiteral("chkMiscOpt_3"))->setChecked(true);
        // The answer is scripted before the click because the question is asked during
        // cmdNCECmndOK_Click itself.
        host.boxes.answer(confirmed ? Msg::Yes : Msg::No);
        w->cmdNCECmndOK_Click();
        QCOMPARE(host.boxes.asked().last().title, QStringLiteral("Confirm Action"));
        QVERIFY(host.boxes.asked().last().message.startsWith(QStringLiteral("Changing baud rate requires")));
        if (!confirmed) {
            // The options already went; the rate did not, and only Close is left.
            QCOMPARE(host.sent(), QStringList({QStringLiteral("direct 070199DC1300010000")}));
            auto *quit = find<QPushButton>(w, QStringLiteral("cmdNCECmndQuit"));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return find<QWidget>(w, QStringLiteral("chkMiscOpt_3"))->palette().color(QPalette::Window) ==
                           QColor(0xCC, 0xFF, 0xCC);
                },
                60000));
            QVERIFY(quit->isEnabled());
            QCOMPARE(quit->text(), QStringLiteral("Close"));
            QTest::qWait(50);
            QVERIFY(!w.isNull() && w->isVisible());
            quit->click();
            QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, 60000));
            return;
        }
        QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, 60000));
        // On confirmation the order is fixed: options, then the rate, then the soft reset, then
        // the link dropped and searched anew, and only then the close.
        QCOMPARE(host.events,
                 QStringList({QStringLiteral("direct 070199DC1300010000"), QStringLiteral("direct 040197DC210A"),
                              QStringLiteral("direct 0100AB"), QStringLiteral("trace Soft_Reset_Out   Delay = 2.5sec"),
                              QStringLiteral("drop"), QStringLiteral("trace SetUpDisconnect  Delay = 1.0sec"),
                              QStringLiteral("search"), QStringLiteral("closed")}));
    }

    void powerOnReset_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void powerOnReset()
    {
        QFETCH(bool, confirmed);
        StationSetupWindowFakeHost host;
        QPointer<frmNCECmndSetup> w = new frmNCECmndSetup(host, Layout::PowerPro, powerPro(), quick());
        w->show();
        host.boxes.answer(confirmed ? Msg::Yes : Msg::No);
        w->cmdPwrOnReset_Click();
        QVERIFY(host.boxes.asked().last().message.endsWith(QStringLiteral("Do you wish to proceed ? ")));
        if (!confirmed) {
            // Declining leaves the window untouched: nothing is sent or traced and every group and
            // button stays enabled.
            QVERIFY(host.events.isEmpty());
            for (const char *name : {"fraSysClock", "fraHighestCab", "fraBaudRate", "fraMiscOpts", "cmdSysReset",
                                     "cmdPwrOnReset", "cmdNCECmndOK", "cmdNCECmndQuit"})
                QVERIFY2(find<QWidget>(w, QLatin1String(name))->isEnabled(), name);
            // A declined reset does not close the window, so the test deletes it itself.
            delete w.data();
            return;
        }
        QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, 60000));
        QCOMPARE(host.events,
                 QStringList({QStringLiteral("direct 0100AB"), QStringLiteral("trace Soft_Reset_Out   Delay = 2.5sec"),
                              QStringLiteral("drop"), QStringLiteral("trace ResetDisconnect  Delay = 1.0sec"),
                              QStringLiteral("search"), QStringLiteral("closed")}));
    }

    void factoryResetAsksForTheCode()
    {
        StationSetupWindowFakeHost host;
        QPointer<frmNCECmndSetup> w = new frmNCECmndSetup(host, Layout::PowerPro, powerPro(), quick());
        QPointer<frmNCESysReset> codeWindow;
        // The hook replaces however the window would normally show the code, so the test can hold
        // a pointer to the code window it creates.
        w->showResetCode = [&](const QString &code) {
            codeWindow = new frmNCESysReset(host, code, quick());
            codeWindow->show();
        };
        w->show();
        host.boxes.answer(Msg::Yes);
        w->cmdSysReset_Click();
        // The setup window closes, the polls and menus come back, then the code is asked for.
        QVERIFY(QTest::qWaitFor([&] { return !codeWindow.isNull(); }, 60000));
        QVERIFY(w.isNull());
        // The setup window closes before the code is asked for, and nothing is sent up to that
        // point.
        QCOMPARE(host.events, QStringList({QStringLiteral("closed")}));
        const QString code = codeWindow->code();
        QCOMPARE(find<QLabel>(codeWindow, QStringLiteral("lblConfCode"))->text(), code);

        // The code typed in the other case is refused; nothing is sent.
        auto *box = find<QLineEdit>(codeWindow, QStringLiteral("txtConfirm"));
        QString swapped;
        for (QChar c : code)
            swapped += c.isUpper() ? c.toLower() : c.toUpper();
        box->setText(swapped);
        codeWindow->cmdResetOK_Click();
        // If the code contains no letters, swapping case leaves it unchanged and it would be
        // accepted, so the refusal checks run only when the case swap actually changed something.
        if (swapped != code) {
            QVERIFY(find<QLabel>(codeWindow, QStringLiteral("lblConfReset_0"))
                        ->text()
                        .startsWith(QStringLiteral("Incorrect Code Entered   -  ")));
            QVERIFY(!find<QLabel>(codeWindow, QStringLiteral("imgWarnSysR_0"))->isVisibleTo(codeWindow));
            // After a refusal the box shows 0000 again.
            QCOMPARE(box->text(), QStringLiteral("0000"));
            QCOMPARE(host.sent(), QStringList());
        }
        // Five characters typed keep the last four.
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, QStringLiteral("X") + code);
        QCOMPARE(box->text(), code);
        codeWindow->cmdResetOK_Click();
        QVERIFY(QTest::qWaitFor([&] { return codeWindow.isNull(); }, 60000));
        // mid(1) skips the "closed" recorded earlier; the hard reset runs from the code window
        // alone.
        QCOMPARE(host.events.mid(1),
                 QStringList({QStringLiteral("direct 0100AC"), QStringLiteral("trace Hard_Reset_Out   Delay = 3sec"),
                              QStringLiteral("drop"), QStringLiteral("trace HardResetDisconnect Delay = 2.5sec"),
                              QStringLiteral("search"), QStringLiteral("trace HardResetConnect")}));
    }

    // The station connected is no longer the one whose setup the window read: each way the window writes to it
    // sends nothing once it knows. The questions run the event loop, so the check comes after the answer.
    void aChangedStationIsSentNothing_data()
    {
        QTest::addColumn<QString>("path");
        // checksPassed sets how many same-station checks succeed. With 1, the check before the
        // baud question or before the code passes, and the next one fails.
        QTest::addColumn<int>("checksPassed");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("Transfer Changes") << "transfer" << 0 << QStringList();
        // The options went before the rate's question; the rate and the reset do not follow.
        QTest::newRow("baud rate, changed during its question")
            << "baud" << 1 << QStringList{QStringLiteral("direct 070199DC1300010000")};
        QTest::newRow("Power-On Reset") << "power-on" << 0 << QStringList();
        QTest::newRow("Factory Reset") << "factory" << 0 << QStringList();
        QTest::newRow("Factory Reset, changed before the code") << "code" << 1 << QStringList();
    }
    void aChangedStationIsSentNothing()
    {
        QFETCH(QString, path);
        QFETCH(int, checksPassed);
        QFETCH(QStringList, sent);
        StationSetupWindowFakeHost host;
        host.sameStationChecks = checksPassed;
        // Every question is answered Yes, so the only thing that stops the writes is the failed
        // station check.
        host.boxes.answer(Msg::Yes);
        QPointer<frmNCECmndSetup> w = new frmNCECmndSetup(host, Layout::PowerPro, powerPro(), quick());
        QPointer<frmNCESysReset> codeWindow;
        w->showResetCode = [&](const QString &code) {
            codeWindow = new frmNCESysReset(host, code, quick());
            codeWindow->show();
        };
        w->show();
        find<QCheckBox>(w, QStringLiteral("chkMiscOpt_3"))->setChecked(true);
        if (path == QLatin1String("baud"))
            find<QRadioButton>(w, QStringLiteral("optBaudRate_1"))->setChecked(true);
        if (path == QLatin1String("transfer") || path == QLatin1String("baud"))
            w->cmdNCECmndOK_Click();
        else if (path == QLatin1String("power-on"))
            w->cmdPwrOnReset_Click();
        else
            w->cmdSysReset_Click();
        if (path == QLatin1String("code")) {
            QVERIFY(QTest::qWaitFor([&] { return !codeWindow.isNull(); }, 60000));
            find<QLineEdit>(codeWindow, QStringLiteral("txtConfirm"))->setText(codeWindow->code());
            codeWindow->cmdResetOK_Click();
            QVERIFY(QTest::qWaitFor([&] { return codeWindow.isNull(); }, 60000));
        }
        // The refusal must have happened, and no write sent after it, with no link dropped.
        QVERIFY(host.events.contains(QStringLiteral("refused")));
        QTest::qWait(50);
        QCOMPARE(host.sent(), sent);
        QVERIFY(!host.events.contains(QStringLiteral("drop")));
        if (path == QLatin1String("code"))
            return;
        // None of these paths opened a code window, including a factory reset that failed its
        // check before the code was asked for.
        QVERIFY(codeWindow.isNull());
        // The window stays, for the user to close.
        QVERIFY(!w.isNull() && w->isVisible());
        auto *quit = find<QPushButton>(w, QStringLiteral("cmdNCECmndQuit"));
        QVERIFY(QTest::qWaitFor([&] { return quit->isEnabled(); }, 60000));
        quit->click();
        QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, 60000));
    }

    void codeWindowCancelSendsNothing()
    {
        StationSetupWindowFakeHost host;
        QPointer<frmNCESysReset> w = new frmNCESysReset(host, QStringLiteral("Ab3x"), quick());
        w->show();
        // Escape closes the code window without recording anything on the host.
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, 60000));
        QVERIFY(host.events.isEmpty());
    }
};

// The macro supplies main, running the test slots of this class.
MORVANE_QTEST_MAIN(StationSetupWindowTest)
#include "StationSetupWindowTest.moc"
