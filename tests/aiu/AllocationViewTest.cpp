// The allocation window and the menu entries as a user drives them: typed and pasted entries checked alike, a
// click in the focused box replacing its number, moving an AIU, the file buttons (a damaged file changes nothing,
// a save is the file's exact bytes, a duplicate writes nothing), Load Alloc making the working copy current, Close
// asking about unsaved edits, and File > Auto Load choosing a file.
#include "TestMain.h"
#include "ModalMessages.h"
#include "aiu/AiuAttachment.h"
#include "aiu/frmAIUAllocView.h"
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QByteArray record(int address, const QList<QByteArray> &firstInputs)
{
    QByteArray t = QStringLiteral(":A%1\r\n").arg(address, 2, 10, QLatin1Char('0')).toLatin1();
    for (int i = 0; i < 14; ++i)
        t += i < firstInputs.size() ? firstInputs[i] + "\r\n"
                                    : QStringLiteral(":T%1 0000\r\n").arg(i + 1, 2, 10, QLatin1Char('0')).toLatin1();
    return t;
}

} // namespace

class AllocationView : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<MorvaneState> state;
    std::unique_ptr<frmMorvane> window;
    std::unique_ptr<AiuAttachment> aiu;
    ScriptedMessages messages;
    ScriptedFileChooser files;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    frmAIUAllocView *openView()
    {
        window->runHandler(QStringLiteral("mnuViewAIUAlloc"));
        return aiu->view();
    }
    QString lastTitle() const { return messages.asked().isEmpty() ? QString() : messages.asked().last().title; }
    // A refusal's message comes once the handler has returned: waits for the count to reach `n`, then lets any
    // further message that would follow come too.
    bool waitForMessages(qsizetype n)
    {
        const bool reached = QTest::qWaitFor([&] { return messages.asked().size() >= n; }, 60000);
        QCoreApplication::processEvents();
        return reached;
    }

private slots:
    void init()
    {
        settings = std::make_unique<Settings>(
            dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral(".conf")));
        state = std::make_unique<MorvaneState>();
        state->sItemListDir = dir.path();
        window = std::make_unique<frmMorvane>(*state, *settings);
        window->setMessageService(&messages);
        FileDialogs::install(*window, &files);
        aiu = std::make_unique<AiuAttachment>(*window, *state, *settings);
        state->turnoutsOwned().OutputNames[20] = QStringLiteral("  Yard Entry ");
        state->turnoutsOwned().LinkNames[1] = QStringLiteral("Yard Link");
        state->blocksOwned().BlockNames[12] = QStringLiteral("Platform 1");
    }
    void cleanup()
    {
        aiu.reset();
        window.reset();
        state.reset();
        settings.reset();
    }

    void typedAndPastedEntriesAreCheckedAlike()
    {
        frmAIUAllocView *v = openView();
        QVERIFY(v);
        v->clickAddress(5, false);
        // Typed digits roll in from the right: 1 2 3 4 5 leaves 2345, which no turnout has.
        v->typeEntry(0, QStringLiteral("12345"));
        QVERIFY(waitForMessages(1));
        QCOMPARE(messages.asked().size(), 1);
        QCOMPARE(lastTitle(), QStringLiteral("Entry Value Error"));
        QVERIFY(messages.asked().last().message.startsWith(QStringLiteral(" Turnout Address must be between 0001")));
        QCOMPARE(v->inputBox(0)->text(), QStringLiteral("0000"));
        QCOMPARE(v->model().ViewInputs[5][0], 0);

        struct Case {
            int input;
            QString keys;
            bool block;
            qint16 word;
            QString description;
        };
        const Case cases[] = {
            {1, QStringLiteral("20"), false, 20, QStringLiteral("Yard Entry")},
            {2, QStringLiteral("3001"), false, 3001, QStringLiteral("Yard Link")},
            {3, QStringLiteral("12B"), true, qint16(0x2000 | 12), QStringLiteral("Platform 1")},
            {4, QStringLiteral("44"), false, 44, QStringLiteral("Not Found in Item List")},
        };
        const qsizetype shown = messages.asked().size();
        for (const Case &c : cases) {
            v->typeEntry(c.input, c.keys);
            QCOMPARE(v->model().ViewInputs[5][size_t(c.input)], c.word);
            QCOMPARE(v->blockBox(c.input)->isChecked(), c.block);
            QCOMPARE(v->model().ViewInputNames[5][size_t(c.input)], c.description);
            // Storing selects the next input.
            QCOMPARE(v->model().ViewCurrentInput[5], c.input + 1);
        }
        QCOMPARE(messages.asked().size(), shown);
        QVERIFY(state->aiu().bAIUAllocChanged);
        QCOMPARE(v->model().ViewAllocated[5], 5);

        // A block box refuses 2048 and takes 2047.
        v->blockBox(6)->click();
        const qsizetype beforeBlock = messages.asked().size();
        v->typeEntry(6, QStringLiteral("2048"));
        QVERIFY(waitForMessages(beforeBlock + 1));
        QVERIFY(messages.asked().last().message.startsWith(QStringLiteral(" Block Numbers must be between")));
        QCOMPARE(v->model().ViewInputs[5][6], 0);
        v->blockBox(6)->click();
        v->typeEntry(6, QStringLiteral("2047"));
        QCOMPARE(v->model().ViewInputs[5][6], qint16(0x2000 | 2047));

        // Pasted text is checked as typed text is: a number out of range and a text that is no number.
        for (const QString &pasted : {QStringLiteral("2500"), QStringLiteral("12a4")}) {
            const qsizetype before = messages.asked().size();
            QApplication::clipboard()->setText(pasted);
            v->inputBox(8)->setFocus();
            v->inputBox(8)->selectAll();
            v->inputBox(8)->paste();
            QVERIFY(waitForMessages(before + 1));
            QCOMPARE(messages.asked().size(), before + 1);
            QCOMPARE(lastTitle(), QStringLiteral("Entry Value Error"));
            QCOMPARE(v->inputBox(8)->text(), QStringLiteral("0000"));
            QCOMPARE(v->model().ViewInputs[5][8], 0);
        }
        // Nothing reached the current allocation.
        QCOMPARE(state->aiu().AIUInputs[5][1], 0);
    }

    // A click in the box that already has the focus selects its whole number, so typing replaces it.
    void aClickInTheFocusedBoxReplacesItsNumber()
    {
        frmAIUAllocView *v = openView();
        QVERIFY(v);
        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v, 60000));
        v->clickAddress(5, false);
        v->typeEntry(0, QStringLiteral("5"));
        QLineEdit *box = v->inputBox(0);
        QTest::mouseClick(box, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(box->hasFocus());
        QCOMPARE(box->text(), QStringLiteral("0005"));
        // The second click lands between the digits.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 3, box->height() / 2));
        QCoreApplication::processEvents();
        QTest::keyClicks(box, QStringLiteral("12"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(v->model().ViewInputs[5][0], 12);
    }

    void movingAnAiu()
    {
        state->cabsOwned().CabList[9].setDetected(true);
        state->cabsOwned().CabList[9].setCabType(QStringLiteral("a")); // a hand-held cab
        frmAIUAllocView *v = openView();
        v->clickAddress(5, false);
        v->typeEntry(0, QStringLiteral("20"));
        const auto before = v->model().ViewInputs;

        // Onto itself: nothing changes.
        v->clickAddress(5, true);
        QVERIFY(v->moveBox()->isVisible());
        v->targetBox()->setText(QStringLiteral("05"));
        v->findChild<QPushButton *>(QStringLiteral("cmdMoveAIU"))->click();
        QVERIFY(!v->moveBox()->isVisible());
        QCOMPARE(v->model().ViewInputs, before);
        QCOMPARE(v->model().ViewAllocated[5], 5);

        // Onto a hand-held cab's address: refused, nothing changes.
        v->clickAddress(5, true);
        v->targetBox()->setText(QStringLiteral("09"));
        v->findChild<QPushButton *>(QStringLiteral("cmdMoveAIU"))->click();
        QCOMPARE(lastTitle(), QStringLiteral("Cab Address in Use"));
        QCOMPARE(v->model().ViewInputs, before);

        // To a free address: every input goes, and the target is shown.
        v->clickAddress(5, true);
        v->targetBox()->setText(QStringLiteral("12"));
        v->findChild<QPushButton *>(QStringLiteral("cmdMoveAIU"))->click();
        QCOMPARE(v->model().ViewInputs[12][0], 20);
        QCOMPARE(v->model().ViewInputs[5][0], 0);
        QCOMPARE(v->model().ViewAllocated[5], 0);
        QCOMPARE(v->model().ViewAllocated[12], 12);
        QCOMPARE(v->model().iSelAIU, 12);
        QCOMPARE(v->inputBox(0)->text(), QStringLiteral("0020"));

        // The target box holds 00 or an address from 02 to 63, whatever is typed or pasted.
        const QPair<QString, QString> targets[] = {{"", "2"},     {"70", "63"},  {"1", "00"},
                                                   {"123", "23"}, {"002", "02"}, {"4x5", "45"}};
        for (const auto &[typed, shown] : targets)
            QCOMPARE(frmAIUAllocView::normaliseTarget(typed), shown);
    }

    void filesAndTheCurrentAllocation()
    {
        const QByteArray good =
            QByteArray(">Morvane-AIU\r\n") + record(5, {":T01 0020", ":B02 0012"}) + record(12, {":T01 3001"}) + "\r\n";
        const QString goodPath = write(QStringLiteral("good.abk"), good);
        frmAIUAllocView *v = openView();
        QCOMPARE(v->fileLabelText(), QStringLiteral("No AIU Allocation File Loaded"));

        files.answer(goodPath);
        v->cmdViewAIUOpen_Click();
        QCOMPARE(v->model().ViewInputs[5][1], qint16(0x2000 | 12));
        QCOMPARE(v->model().iSelAIU, 5);
        QCOMPARE(v->fileLabelText(), QStringLiteral(" good.abk"));
        QVERIFY(!state->aiu().bAIUAllocChanged);

        // A damaged file is refused whole: the working copy stays.
        const auto before = v->model().ViewInputs;
        QByteArray damaged = good;
        damaged.replace(":T01 3001", ":T01 30x1");
        files.answer(write(QStringLiteral("bad.abk"), damaged));
        v->findChild<QPushButton *>(QStringLiteral("cmdViewAIUMerge"))->click();
        QCOMPARE(lastTitle(), QStringLiteral("Incorrect File Format"));
        QCOMPARE(v->model().ViewInputs, before);
        files.answer(write(QStringLiteral("hdr.abk"), QByteArray(good).replace("Morvane", "MORVANE")));
        v->cmdViewAIUOpen_Click();
        QCOMPARE(messages.asked().last().message,
                 QStringLiteral("Unable to Open AIU Allocation File\r\n\r\nSelected File is Incorrect or Corrupt"));
        QCOMPARE(v->model().ViewInputs, before);
        QCOMPARE(v->model().sViewFile, goodPath);

        // Saved unchanged, the file is the same bytes.
        const QString copy = dir.filePath(QStringLiteral("copy.abk"));
        files.answer(copy);
        QVERIFY(v->cmdViewAIUSave_Click());
        QVERIFY(files.asked().last().fileName.startsWith(QStringLiteral("AIU-Allocation-")));
        QCOMPARE(read(copy), good);
        QCOMPARE(settings->GetSetting(QStringLiteral("Main"), QStringLiteral("LastAIUFile")), copy);

        // A save that cannot be written says so, and the automatic load keeps pointing at the last good file.
        files.answer(dir.filePath(QStringLiteral("no-such-folder/x.abk")));
        QVERIFY(!v->cmdViewAIUSave_Click());
        QCOMPARE(lastTitle(), QStringLiteral("Save Error"));
        QCOMPARE(settings->GetSetting(QStringLiteral("Main"), QStringLiteral("LastAIUFile")), copy);

        // A turnout on two inputs: nothing written, the marks stay.
        v->clickAddress(12, false);
        v->typeEntry(3, QStringLiteral("20"));
        const qsizetype dialogs = files.asked().size();
        QVERIFY(!v->cmdViewAIUSave_Click());
        QCOMPARE(lastTitle(), QStringLiteral("Turnout Allocated Twice"));
        QVERIFY(messages.asked().last().message.contains(QStringLiteral("Input 01 of AIU 05")));
        QCOMPARE(files.asked().size(), dialogs);
        QCOMPARE(read(copy), good);
        QVERIFY(state->aiu().bAIUAllocChanged);
        v->typeEntry(3, QStringLiteral("0"));

        // Load Alloc: asked to save first (No), then the working copy is current with its back-references.
        state->blocksOwned().BlockTable[12] = int16_t(0x1000);
        messages.answer(Msg::No);
        v->cmdViewAIULoad_Click();
        QCOMPARE(lastTitle(), QStringLiteral("Allocation List Updated"));
        QVERIFY(state->aiu().bAIUAllocLoaded);
        QCOMPARE(state->aiu().AIUInputs[5][0], 20);
        QCOMPARE(state->turnouts().TurnoutTable[20][3], 5 * 16);
        QCOMPARE(state->blocks().BlockTable[12], int16_t(0x1000 | (5 * 16 + 1)));
        QCOMPARE(state->turnouts().TurnoutTable[1][4] & 0x3FF, 12 * 16);
        QCOMPARE(state->aiu().AIUInputStates[12][3], QStringLiteral("N"));
    }

    // Close pressed through the accessibility interface while a refused entry's message runs its own loop: the
    // window closes, and is freed only once the message has returned; one message, nothing stored.
    void closePressedWhileARefusalIsOpenFreesTheWindowAfterIt()
    {
        ModalMessages modal;
        window->setMessageService(&modal);
        QPointer<frmAIUAllocView> v = openView();
        QVERIFY(v);
        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v, 60000));
        v->clickAddress(5, false);
        bool freedWhileOpen = true;
        std::unique_ptr<RunWhenHidden> onHidden;
        modal.whileOpen = [&](const std::function<void()> &done) {
            onHidden = std::make_unique<RunWhenHidden>(v, [&, done] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                freedWhileOpen = v.isNull();
                done();
            });
            QAccessibleInterface *a =
                QAccessible::queryAccessibleInterface(v->findChild<QPushButton *>(QStringLiteral("cmdViewAIUQuit")));
            QVERIFY(a && a->actionInterface());
            a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
        QLineEdit *box = v->inputBox(0);
        QTest::mouseClick(box, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), 60000);
        QTest::keyClicks(box, QStringLiteral("2500"));
        QTRY_VERIFY_WITH_TIMEOUT(!modal.whileOpen && v.isNull(), 60000);
        QVERIFY(!freedWhileOpen);
        QCOMPARE(modal.titles(), QStringList({QStringLiteral("Entry Value Error")}));
        QCOMPARE(state->aiu().AIUInputs[5][0], 0);
        window->setMessageService(&messages);
    }

    void closeWithUnsavedEditsAsks()
    {
        QPointer<frmAIUAllocView> v = openView();
        v->clickAddress(7, false);
        v->typeEntry(0, QStringLiteral("33"));
        // The close box does nothing: only Close closes, and it asks.
        v->close();
        QVERIFY(v);
        const qsizetype dialogs = files.asked().size();
        messages.answer(Msg::No);
        v->findChild<QPushButton *>(QStringLiteral("cmdViewAIUQuit"))->click();
        QCOMPARE(lastTitle(), QStringLiteral("Allocation List Updated"));
        QTRY_VERIFY_WITH_TIMEOUT(!v, 60000);
        QCOMPARE(files.asked().size(), dialogs);
        QVERIFY(!state->aiu().bAIUAllocChanged); // dropped: the exit path asks nothing more
        QCOMPARE(state->aiu().AIUInputs[7][0], 0);
        QCOMPARE(state->aiu().iLastAIUAlloc, 7);
        QCOMPARE(settings->GetInt(QStringLiteral("Main"), QStringLiteral("LastAIUAlloc"), 0), 7);

        // Answered Yes, the save dialog comes; the window opens again on the remembered address.
        v = openView();
        QCOMPARE(v->model().iSelAIU, 7);
        v->typeEntry(0, QStringLiteral("33"));
        const QString saved = dir.filePath(QStringLiteral("saved.abk"));
        files.answer(saved);
        messages.answer(Msg::Yes);
        v->findChild<QPushButton *>(QStringLiteral("cmdViewAIUQuit"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!v, 60000);
        QVERIFY(read(saved).contains(":A07\r\n:T01 0033\r\n"));
        QVERIFY(!state->aiu().bAIUAllocChanged);
    }

    void autoLoadEntryChoosesAFileAndSwitchesOn()
    {
        const QString path =
            write(QStringLiteral("auto.abk"), QByteArray(">Morvane-AIU\r\n") + record(3, {":T01 0007"}) + "\r\n");
        messages.answer(Msg::Yes); // commence automatic loading
        messages.answer(Msg::Yes); // no file defined: load one now
        files.answer(path);
        window->runHandler(QStringLiteral("mnuFileAIUAlloc"));
        QCOMPARE(files.asked().last().title, QStringLiteral("Load AIU Allocation File"));
        QVERIFY(state->aiu().bAutoLoadAIU);
        QVERIFY(window->itemChecked(QStringLiteral("mnuFileAIUAlloc")));
        QCOMPARE(window->button(QStringLiteral("AIUAlloc"))->toolTip(), QStringLiteral("Loaded - auto.abk"));
        QCOMPARE(settings->GetSetting(QStringLiteral("Main"), QStringLiteral("AIULoadAuto")), QStringLiteral("1"));
        QCOMPARE(state->aiu().AIUInputs[3][0], 7);

        // Declining to continue switches it off again.
        messages.answer(Msg::No);
        window->runHandler(QStringLiteral("mnuFileAIUAlloc"));
        QVERIFY(!state->aiu().bAutoLoadAIU);
        QVERIFY(!window->itemChecked(QStringLiteral("mnuFileAIUAlloc")));
        QCOMPARE(settings->GetSetting(QStringLiteral("Main"), QStringLiteral("AIULoadAuto")), QStringLiteral("0"));
    }
};

MORVANE_QTEST_MAIN(AllocationView)
#include "AllocationViewTest.moc"
