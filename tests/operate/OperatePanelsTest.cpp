// The operate windows driven as a user would: buttons, keys, and what reaches the operate buffer.
#include "TestMain.h"
#include "ModalMessages.h"
#include "FakeOperateHost.h"
#include "core/MorvaneState.h"
#include "operate/BasicTurnoutControl.h"
#include "operate/OperatePanels.h"
#include "operate/frmLocoTrack.h"
#include "operate/frmOperAcsy.h"
#include "operate/frmOperItem.h"
#include "operate/frmOperLite.h"
#include "platform/Intervals.h"
#include "platform/ScriptedMessages.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QEventLoop>
#include <QRadioButton>
#include <QTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QPushButton>

#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

QAbstractButton *operateButton(QWidget *w, const QString &text)
{
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// An accessory panel in Program / SetUp mode, chosen with the mouse, shown and active.
QPointer<frmOperAcsy> openAccessorySetUp(MorvaneState &state, FakeOperateHost &host, BasicTurnoutControl &turnouts,
                                         MessageService &messages)
{
    clsItem it = clsItem::blankTemplate();
    it.setItemType(clsItem::TypeAccessory);
    it.setMainCV(0, 2);
    host.items[0] = it;
    QPointer<frmOperAcsy> w = new frmOperAcsy(host, state, turnouts, messages);
    if (!w->load(QStringLiteral("L1")))
        return nullptr;
    w->setWindowTitle(QStringLiteral("Item #1 - Points"));
    w->show();
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w, 60000))
        return nullptr;
    for (QRadioButton *r : w->findChildren<QRadioButton *>())
        if (r->accessibleName() == QStringLiteral("Program / SetUp"))
            QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(4, r->height() / 2));
    return w->model().programMode() ? w : nullptr;
}

// A loco tracking window over item 1 (a loco at address 3), with block 12 on the mimic set.
QPointer<frmLocoTrack> openLocoTracking(MorvaneState &state, FakeOperateHost &host, MessageService &messages)
{
    host.addLoco(0);
    state.itemsOwned().bItemListLoaded = true;
    state.itemsOwned().iShownItems = 1;
    state.itemsOwned().iCurRow = 1;
    state.itemsOwned().sCurItemKey = QStringLiteral("L1");
    state.blocksOwned().BlockTable[12] = 0x1000;
    QPointer<frmLocoTrack> w = new frmLocoTrack(host, state, messages);
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w, 60000) ? w : nullptr;
}

} // namespace

class OperatePanelsTest : public QObject
{
    Q_OBJECT
private slots:
    void throttleButtonsAndKeysReachTheEntry()
    {
        FakeOperateHost host;
        ScriptedMessages messages;
        host.addLoco(0);
        QPointer<frmOperItem> w = new frmOperItem(host, messages);
        QVERIFY(w->load(QStringLiteral("L1")));
        w->setWindowTitle(QStringLiteral("Item #1 - Addr 3 - Test Loco"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, 60000));

        auto buttons = w->findChildren<QToolButton *>();
        QTest::mouseClick(buttons.first(), Qt::LeftButton); // F0: press and release
        host.tickAll();
        QCOMPARE(host.entries[0].wire.size(), 1);
        QCOMPARE(host.entries[0].wire.last().toHex(' '), QByteArray("05 01 93 10 03 90 93"));

        // Keys as the platform delivers them: to the window, which hands them to its focus widget.
        QTest::keyClick(w->windowHandle(), Qt::Key_I); // one major step up
        host.tickAll();
        QCOMPARE(host.entries[0].wire.last().toHex(' '), QByteArray("05 01 a2 00 03 02 10"));

        QTest::keyClick(w->windowHandle(), Qt::Key_X); // stop
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                host.tickAll();
                return !w->model().stopBusy();
            }(),
            60000);
        if (!qEnvironmentVariableIsEmpty("MORVANE_SHOTS"))
            w->grab().save(qEnvironmentVariable("MORVANE_SHOTS") + QStringLiteral("/throttle.png"));
        QTest::keyClick(w->windowHandle(), Qt::Key_X); // second press closes
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 60000);
        QCOMPARE(host.slotMap, QStringLiteral("DDDDDDDD"));
        QVERIFY(messages.asked().isEmpty());
    }

    void theCommandsActiveMarkGoesWithTheEmergencyStopThoughAFunctionStaysOn()
    {
        FakeOperateHost host;
        ScriptedMessages messages;
        host.addLoco(0);
        QPointer<frmOperItem> w = new frmOperItem(host, messages);
        QVERIFY(w->load(QStringLiteral("L1")));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QLabel *mark = nullptr;
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->toolTip() == QLatin1String("Commands Active"))
                mark = l;
        QVERIFY(mark);
        QVERIFY(!mark->isVisible());

        auto buttons = w->findChildren<QToolButton *>();
        QTest::mouseClick(buttons.first(), Qt::LeftButton); // the headlight on
        host.tickAll();
        QVERIFY(host.items[0].Headlight());
        QVERIFY(mark->isVisible());

        QTest::keyClick(w->windowHandle(), Qt::Key_Pause);
        QVERIFY(w->model().emStop());
        QVERIFY(host.items[0].Headlight());
        QVERIFY(!mark->isVisible());
        w->model().clearEmStop(); // the stop alert's Resume sends nothing for this item
        QVERIFY(!mark->isVisible());

        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        QVERIFY(mark->isVisible());
        w->setShuttingDown(true);
        delete w.data();
    }

    void accessoryPanelQueuesItsCommandsAndRefusesBadAddresses()
    {
        MorvaneState state;
        state.linkOwned().bConnected = true;
        FakeOperateHost host;
        ScriptedMessages messages;
        BasicTurnoutControl turnouts(state, host, {});
        clsItem it = clsItem::blankTemplate();
        it.setItemType(clsItem::TypeAccessory);
        it.setMainCV(0, 2);
        host.items[0] = it;
        QPointer<frmOperAcsy> w = new frmOperAcsy(host, state, turnouts, messages);
        QVERIFY(w->load(QStringLiteral("L1")));
        w->setWindowTitle(QStringLiteral("Item #1 - Points"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, 60000));

        auto buttons = w->findChildren<QToolButton *>();
        QTest::mouseClick(buttons.at(3), Qt::LeftButton); // output 2 Reverse
        QCOMPARE(state.queue.waiting(), 1);
        QCOMPARE(state.queue.next().command.toHex(' '), QByteArray("05 01 ad 00 06 04 00"));
        state.queue.consumeNext();
        QCOMPARE(buttons.at(3)->property("tag").toString(), QStringLiteral("RedDown"));

        w->model().setProgramMode(true);
        auto *addr = w->findChild<QLineEdit *>(QStringLiteral("txtAcsyAddr"));
        addr->setText(QStringLiteral("3000"));
        w->findChild<QToolButton *>(QStringLiteral("cmdOpDirn0"))->click(); // Normal in the set-up frame
        QTRY_COMPARE_WITH_TIMEOUT(messages.titles(), QStringList({"Entry Value Error"}), 60000);
        QCOMPARE(addr->text(), QStringLiteral("0000"));
        QCOMPARE(state.queue.waiting(), 0);
        if (!qEnvironmentVariableIsEmpty("MORVANE_SHOTS"))
            w->grab().save(qEnvironmentVariable("MORVANE_SHOTS") + QStringLiteral("/accessory.png"));

        messages.answer(Msg::No); // first opening changed the options: "Update Item with Changes ?"
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 60000);
        QCOMPARE(messages.asked().last().title, QStringLiteral("Item #1 - Settings Changed"));
        QCOMPARE(host.slotMap, QStringLiteral("DDDDDDDD"));
    }

    // With this platform's fonts every text of the panel is whole and nothing covers its frame's title.
    void accessoryPanelFitsItsTexts()
    {
        MorvaneState state;
        FakeOperateHost host;
        ScriptedMessages messages;
        BasicTurnoutControl turnouts(state, host, {});
        clsItem it = clsItem::blankTemplate();
        it.setItemType(clsItem::TypeAccessory);
        it.setMainCV(0, 2);
        host.items[0] = it;
        QPointer<frmOperAcsy> w = new frmOperAcsy(host, state, turnouts, messages);
        QVERIFY(w->load(QStringLiteral("L1")));
        w->model().setProgramMode(true);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, 60000));
        QVERIFY(w->width() >= 7560 / 15 && w->height() >= 3255 / 15);
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            if (b->isVisible() && !b->text().isEmpty())
                QVERIFY2(b->width() >= b->sizeHint().width() && b->height() >= b->sizeHint().height(),
                         qPrintable(QStringLiteral("%1 %2x%3 < %4x%5")
                                        .arg(b->text())
                                        .arg(b->width())
                                        .arg(b->height())
                                        .arg(b->sizeHint().width())
                                        .arg(b->sizeHint().height())));
        }
        for (QLabel *l : w->findChildren<QLabel *>()) {
            if (l->isVisible() && !l->text().isEmpty() && !l->wordWrap())
                QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
        }
        for (QGroupBox *g : w->findChildren<QGroupBox *>()) {
            QStyleOptionGroupBox option;
            option.initFrom(g);
            option.text = g->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            const QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
            for (QWidget *c : g->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                QVERIFY2(!c->isVisible() || !c->geometry().intersects(title), qPrintable(c->objectName()));
        }
        messages.answer(Msg::No);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 60000);
    }

    void lightItPanelSendsAspects()
    {
        MorvaneState state;
        FakeOperateHost host;
        ScriptedMessages messages;
        clsItem it = clsItem::blankTemplate();
        it.setItemType(clsItem::TypeAccessory);
        it.setFlagAt(6, u'L');
        it.setHiddenCV(120, 4);
        it.setMainCV(142, 10);
        it.setMainCV(153, 9); // CV 154: button 9 shows picture 9
        host.items[0] = it;
        QPointer<frmOperLite> w = new frmOperLite(host, state, messages);
        QVERIFY(w->load(QStringLiteral("L1")));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, 60000));
        const auto buttons = w->findChildren<QToolButton *>();
        QTest::mouseClick(buttons.at(buttons.size() - 18 + 9), Qt::LeftButton);
        host.tickAll();
        QCOMPARE(host.entries[0].wire.last().toHex(' '), QByteArray("05 01 ad 00 0a 05 09"));
        QCOMPARE(host.cells[QStringLiteral("L1/Funct 1-8")], QStringLiteral("G_R_09_S"));
        if (!qEnvironmentVariableIsEmpty("MORVANE_SHOTS"))
            w->grab().save(qEnvironmentVariable("MORVANE_SHOTS") + QStringLiteral("/lightit.png"));
        QTest::keyClick(w, Qt::Key_X);
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 60000);
        QCOMPARE(host.slotMap, QStringLiteral("DDDDDDDD"));
    }

    void panelsOpenByRequestAndANinthIsRefused()
    {
        MorvaneState state;
        FakeOperateHost host;
        ScriptedMessages messages;
        BasicTurnoutControl turnouts(state, host, {});
        OperatePanels panels(state, host, turnouts, messages, nullptr);
        for (int i = 0; i < 9; ++i)
            host.addLoco(i);
        for (int i = 0; i < 9; ++i) {
            const auto request =
                host.items[i].OpenOperate(i + 1, QStringLiteral("L%1").arg(i + 1), QStringLiteral(">0003"), QString());
            QVERIFY(request);
            QCOMPARE(panels.open(*request), i < 8);
        }
        QVERIFY(panels.find(QStringLiteral("OperateLocoL3")));
        QCOMPARE(panels.find(QStringLiteral("OperateLocoL3"))->windowTitle(),
                 QStringLiteral("Item #3 - Addr 0003 - Blank Item"));
        QCOMPARE(panels.throttles().size(), 8);
        Intervals::setScale(0.01); // the second's wait before the window closes
        QVERIFY(panels.stopPanel(QStringLiteral("OperateLocoL3")));
        QTRY_VERIFY_WITH_TIMEOUT(!panels.find(QStringLiteral("OperateLocoL3")), 60000);
        Intervals::setScale(1.0);
        QCOMPARE(host.slotMap, QStringLiteral("AADAAAAA"));
        panels.closeAll();
        QTRY_COMPARE_WITH_TIMEOUT(panels.throttles().size(), 0, 60000);
        QCOMPARE(host.slotMap, QStringLiteral("DDDDDDDD"));
    }

    // The number boxes of the accessory panel and of loco tracking, typed into with keys: a refused number gives
    // exactly one message and the box its reset text, and nothing is sent; a good number left is written with four
    // digits. A number the panel put there (the box only entered and left) is never refused.
    void numberBoxesRefuseWhatIsTypedOnce_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        const QString address = QStringLiteral("Accessory Address must be between 1 and 2044");
        const QString block = QStringLiteral(" Block Number must be between 0001 and 2047    ");
        QTest::newRow("accessory 3000 left") << "accessory"
                                             << "3000" << true << address << "0000";
        QTest::newRow("accessory 3000 then Normal key") << "accessory"
                                                        << "3000n" << false << address << "0000";
        QTest::newRow("accessory 0 then Route key") << "accessory"
                                                    << "0r" << false << address << "0000";
        QTest::newRow("accessory padded on leaving") << "accessory"
                                                     << "5" << true << QString() << "0005";
        QTest::newRow("accessory as the panel set it") << "accessory"
                                                       << "" << true << QString() << "0001";
        QTest::newRow("tracking 3000 on the key") << "tracking"
                                                  << "3000" << false << block << "0001";
        QTest::newRow("tracking padded on leaving") << "tracking"
                                                    << "5" << true << QString() << "0005";
        QTest::newRow("tracking as the window set it") << "tracking"
                                                       << "" << true << QString() << "0001";
    }
    void numberBoxesRefuseWhatIsTypedOnce()
    {
        QFETCH(QString, window);
        QFETCH(QString, keys);
        QFETCH(bool, leave);
        QFETCH(QString, message);
        QFETCH(QString, text);
        MorvaneState state;
        FakeOperateHost host;
        FocusClearingMessages messages;
        BasicTurnoutControl turnouts(state, host, {});
        QPointer<QWidget> w;
        QLineEdit *box = nullptr;
        if (window == QLatin1String("accessory")) {
            QPointer<frmOperAcsy> a = openAccessorySetUp(state, host, turnouts, messages);
            QVERIFY(a);
            w = a.data();
            box = a->findChild<QLineEdit *>(QStringLiteral("txtAcsyAddr"));
        } else {
            QPointer<frmLocoTrack> t = openLocoTracking(state, host, messages);
            QVERIFY(t);
            w = t.data();
            box = t->txtBlkNumber();
        }
        QVERIFY(box && box->isVisible());
        QTest::mouseClick(box, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), 60000);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Shift); // a key that types nothing checks nothing
        QTest::keyClicks(box, keys);
        if (leave && box->hasFocus())
            QTest::keyClick(box, Qt::Key_Tab);
        if (!message.isEmpty())
            QVERIFY(QTest::qWaitFor([&] { return !messages.asked().isEmpty(); }, 60000));
        QCoreApplication::processEvents();
        QCOMPARE(messages.asked().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(messages.asked().front().title, QStringLiteral("Entry Value Error"));
            QCOMPARE(messages.asked().front().message, message);
        }
        QCOMPARE(box->text(), text);
        QCOMPARE(state.queue.waiting(), 0);
        delete w.data();
    }

    // A panel closed while one of its messages runs its own loop inside a handler of the panel (an assistive
    // tool's press of its closing button) is freed only once that message has returned.
    void aPanelClosedWhileItsMessageIsOpenIsFreedAfterIt_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("accessory panel, refused address") << "accessory";
        QTest::newRow("loco tracking, Track Loco question") << "tracking";
    }
    void aPanelClosedWhileItsMessageIsOpenIsFreedAfterIt()
    {
        QFETCH(QString, window);
        MorvaneState state;
        FakeOperateHost host;
        ModalMessages messages;
        BasicTurnoutControl turnouts(state, host, {});
        QPointer<QWidget> w;
        QString closing;
        if (window == QLatin1String("accessory")) {
            w = openAccessorySetUp(state, host, turnouts, messages).data();
            closing = QStringLiteral("Close");
        } else {
            w = openLocoTracking(state, host, messages).data();
            closing = QStringLiteral("Cancel");
        }
        QVERIFY(w);
        bool freedWhileOpen = true;
        std::unique_ptr<RunWhenHidden> onHidden;
        messages.whileOpen = [&](const std::function<void()> &done) {
            // Once the window has closed, whatever the close queued for deletion runs inside this loop, as it
            // would while the user reads the message.
            onHidden = std::make_unique<RunWhenHidden>(w, [&, done] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                freedWhileOpen = w.isNull();
                done();
            });
            QAbstractButton *b = operateButton(w, closing);
            QAccessibleInterface *a = b ? QAccessible::queryAccessibleInterface(b) : nullptr;
            QVERIFY(a && a->actionInterface());
            a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
        if (window == QLatin1String("accessory")) {
            auto *box = w->findChild<QLineEdit *>(QStringLiteral("txtAcsyAddr"));
            QTest::mouseClick(box, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), 60000);
            box->selectAll();
            QTest::keyClicks(box, QStringLiteral("3000"));
            QTest::keyClick(box, Qt::Key_N);
        } else {
            static_cast<frmLocoTrack *>(w.data())->txtBlkNumber()->setText(QStringLiteral("12"));
            messages.answer(Msg::No);
            QTest::mouseClick(operateButton(w, QStringLiteral("Track Loco")), Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!messages.asked().isEmpty() && !messages.whileOpen, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 60000);
        QVERIFY(!freedWhileOpen);
        QCOMPARE(messages.asked().first().title, window == QLatin1String("accessory")
                                                     ? QStringLiteral("Entry Value Error")
                                                     : QStringLiteral("Confirm Block Occupancy and Tracking"));
        QCOMPARE(state.queue.waiting(), 0);
        QCOMPARE(state.tracking().BlockOccupancy[12][0], 0);
    }

    void locoTrackingAsksThenPlaces()
    {
        MorvaneState state;
        FakeOperateHost host;
        ScriptedMessages messages;
        host.addLoco(0);
        state.itemsOwned().bItemListLoaded = true;
        state.itemsOwned().iShownItems = 1;
        state.itemsOwned().iCurRow = 1;
        state.itemsOwned().sCurItemKey = QStringLiteral("L1");
        state.blocksOwned().BlockTable[12] = 0x1000;
        QPointer<frmLocoTrack> w = new frmLocoTrack(host, state, messages);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, 60000));
        w->txtBlkNumber()->setText(QStringLiteral("12"));
        messages.answer(Msg::Yes);
        w->cmdTrackLoco_Click();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 60000);
        QCOMPARE(messages.titles(), QStringList({"Confirm Block Occupancy and Tracking"}));
        QCOMPARE(state.tracking().BlockOccupancy[12][0], 3);
    }
};

MORVANE_QTEST_MAIN(OperatePanelsTest)
#include "OperatePanelsTest.moc"
