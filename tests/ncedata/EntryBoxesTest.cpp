// Every number box of the macro editor, the macro range window and the cab range window, typed into through the
// shown window: a refused value gives exactly one message (after the key or button has been handled), the box
// shows what it is reset to and nothing is stored; a value the window put into a box is never refused when the
// box loses the focus or sees a key.
#include "TestMain.h"
#include "core/MorvaneState.h"
#include "link/LinkSession.h"
#include "ncedata/frmNCEMacroRange.h"
#include "ncedata/frmNCEMacroSetup.h"
#include "ncedata/frmNCESelCab.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Answers as a scripted service does, and takes the focus while the box is open, as a real box does: a leave
// check that runs on the refused text meanwhile shows up as a second message.
struct FocusTakingMessages : MessageService {
    ScriptedMessages record;
    Msg::Answer MsgBoxCentre(const QString &message, Msg::Style style, const QString &title) override
    {
        const Msg::Answer answer = record.MsgBoxCentre(message, style, title);
        QWidget box;
        box.show();
        box.activateWindow();
        tookFocus = QTest::qWaitForWindowActive(&box, 60000) || tookFocus;
        return answer;
    }
    bool tookFocus = false;
    const QList<ScriptedMessages::Asked> &asked() const { return record.asked(); }
};

enum class EntryBox { MacroAddress, MacroLink, MacroDescription, UploadStart, FirstCab, LastCab };

// One of the windows, shown and active, with the box under test focused.
struct EntryBoxRig {
    QTemporaryDir dir;
    MorvaneState state;
    Settings settings{dir.filePath(QStringLiteral("Morvane.conf"))};
    FocusTakingMessages messages;
    std::unique_ptr<LinkSession> session;
    MacroState macros;
    std::unique_ptr<frmNCEMacroSetup> macroWindow;
    std::unique_ptr<frmNCEMacroRange> range;
    std::unique_ptr<frmNCESelCab> cabs;
    QWidget *window = nullptr;
    QLineEdit *box = nullptr;

    explicit EntryBoxRig(EntryBox which)
    {
        switch (which) {
        case EntryBox::MacroAddress:
        case EntryBox::MacroLink:
        case EntryBox::MacroDescription:
            state.sItemListDir = dir.path();
            session = std::make_unique<LinkSession>(state, settings, &messages);
            macroWindow = std::make_unique<frmNCEMacroSetup>(macros, state, session->link(), settings, messages,
                                                             frmNCEMacroSetup::Services{});
            window = macroWindow.get();
            show();
            macroWindow->LoadTimer_Timer();
            macroWindow->pressCell(20, which == EntryBox::MacroDescription ? 1 : 2, Qt::RightButton, Qt::NoModifier);
            if (which == EntryBox::MacroLink)
                macroWindow->optEntry(1)->click();
            box = which == EntryBox::MacroDescription ? macroWindow->txtMacrDesc() : macroWindow->txtSetAddr();
            break;
        case EntryBox::UploadStart:
            range = std::make_unique<frmNCEMacroRange>(frmNCEMacroRange::Mode::Upload, 0, messages, nullptr);
            window = range.get();
            show();
            box = range->txtFirstMacro();
            break;
        case EntryBox::FirstCab:
        case EntryBox::LastCab:
            cabs = std::make_unique<frmNCESelCab>(messages);
            window = cabs.get();
            show();
            box = which == EntryBox::FirstCab ? cabs->txtFirstCab() : cabs->txtLastCab();
            break;
        }
        box->setFocus();
        QCoreApplication::processEvents();
    }

    void show()
    {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, 60000));
    }
};

} // namespace

class EntryBoxesTest : public QObject
{
    Q_OBJECT

private slots:
    void refusedTypedValueGivesOneMessage_data()
    {
        QTest::addColumn<int>("whichBox");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<int>("finish"); // the key that ends the entry, or 0 for the window's button
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");

        const QString address = QStringLiteral("Accessory Address must be less than 2044");
        const QString link = QStringLiteral("Macro Address must be between 0 and 255");
        QTest::newRow("macro address 2045, Enter") << int(EntryBox::MacroAddress) << QStringLiteral("2045") << false
                                                   << int(Qt::Key_Return) << address << QStringLiteral("0000");
        QTest::newRow("macro address 2045, R") << int(EntryBox::MacroAddress) << QStringLiteral("2045") << false
                                               << int(Qt::Key_R) << address << QStringLiteral("0000");
        QTest::newRow("macro address pasted 1x") << int(EntryBox::MacroAddress) << QStringLiteral("1x") << true
                                                 << int(Qt::Key_Tab) << address << QStringLiteral("0000");
        // Refused by Accept, the editor closes and shows the (empty) entry again.
        QTest::newRow("macro link 256, Enter") << int(EntryBox::MacroLink) << QStringLiteral("256") << false
                                               << int(Qt::Key_Return) << link << QStringLiteral("0000");
        QTest::newRow("macro description of 30 pasted")
            << int(EntryBox::MacroDescription) << QStringLiteral("Down Main to Up Yard via Loop2") << true
            << int(Qt::Key_Tab) << QStringLiteral("Macro Description is limited to 24 Characters")
            << QStringLiteral("Down Main to Up Yard via");
        QTest::newRow("upload start 241")
            << int(EntryBox::UploadStart) << QStringLiteral("241") << false << int(Qt::Key_Tab)
            << QStringLiteral("First Macro Number must be  \r\n\r\n  between 000 and 240") << QStringLiteral("000");
        QTest::newRow("last cab 18 after first 02, Back Up")
            << int(EntryBox::LastCab) << QStringLiteral("18") << false << 0
            << QStringLiteral("Cannot select more than Eight  \r\n\r\n (8) NCE Cabs in backup set   ")
            << QStringLiteral("09");
        QTest::newRow("last cab 01 after first 02, Enter")
            << int(EntryBox::LastCab) << QStringLiteral("01") << false << int(Qt::Key_Return)
            << QStringLiteral("Last NCE Cab Number must be  \r\n\r\n  >= First NCE Cab Number ")
            << QStringLiteral("02");
    }

    void refusedTypedValueGivesOneMessage()
    {
        QFETCH(int, whichBox);
        const auto which = EntryBox(whichBox);
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(int, finish);
        QFETCH(QString, message);
        QFETCH(QString, shown);

        EntryBoxRig rig(which);
        QLineEdit *box = rig.box;
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (pasted) {
            QApplication::clipboard()->setText(typed);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(box, typed);
        }
        if (finish)
            QTest::keyClick(box, Qt::Key(finish));
        else
            rig.cabs->findChild<QPushButton *>(QStringLiteral("cmdCabSelOK"))->click();
        QVERIFY(QTest::qWaitFor([&] { return !rig.messages.asked().isEmpty(); }, 60000));
        // The box's own leave check and further keys add no second message for the same refusal.
        box->clearFocus();
        QTest::keyClick(box, Qt::Key_Shift);
        QCoreApplication::processEvents();
        QVERIFY(rig.messages.tookFocus);
        QCOMPARE(rig.messages.asked().size(), 1);
        QCOMPARE(rig.messages.asked()[0].title, QStringLiteral("Entry Value Error"));
        QCOMPARE(rig.messages.asked()[0].message, message);
        QCOMPARE(box->text(), shown);

        // Nothing refused is stored.
        switch (which) {
        case EntryBox::MacroAddress:
        case EntryBox::MacroLink:
            QCOMPARE(rig.macros.entry(20, 1), (MacroEntryBytes{0, 0}));
            QCOMPARE(rig.macros.entry(20, 2), (MacroEntryBytes{0, 0}));
            // Refused by Accept (Enter, N or R) the editor closes; refused while typing it stays open.
            QCOMPARE(rig.macroWindow->editorOpen(), finish != Qt::Key_Return && finish != Qt::Key_R);
            break;
        case EntryBox::MacroDescription:
            QCOMPARE(rig.macros.MacroDescription[20].trimmed(), QString());
            break;
        case EntryBox::UploadStart:
            QVERIFY(rig.range->isVisible());
            QVERIFY(!rig.range->choice());
            QCOMPARE(rig.range->txtLastMacro()->text(), QStringLiteral(" 015"));
            break;
        case EntryBox::FirstCab:
        case EntryBox::LastCab:
            QVERIFY(rig.cabs->isVisible());
            QCOMPARE(rig.cabs->result(), 0);
            break;
        }
    }

    // The same boxes holding an out-of-range value the window put there: leaving them, or a key that types
    // nothing, refuses nothing and leaves the value as it was given.
    void valueTheProgramSetIsNotRefused_data()
    {
        QTest::addColumn<int>("whichBox");
        QTest::addColumn<QString>("given");
        QTest::newRow("macro address") << int(EntryBox::MacroAddress) << QStringLiteral("2045");
        QTest::newRow("macro link") << int(EntryBox::MacroLink) << QStringLiteral("300");
        QTest::newRow("macro description")
            << int(EntryBox::MacroDescription) << QStringLiteral("A description the file gave of 40 chars");
        QTest::newRow("upload start") << int(EntryBox::UploadStart) << QStringLiteral("241");
        QTest::newRow("first cab") << int(EntryBox::FirstCab) << QStringLiteral("70");
        QTest::newRow("last cab") << int(EntryBox::LastCab) << QStringLiteral("99");
    }

    void valueTheProgramSetIsNotRefused()
    {
        QFETCH(int, whichBox);
        const auto which = EntryBox(whichBox);
        QFETCH(QString, given);
        EntryBoxRig rig(which);
        rig.box->setText(given);
        QTest::keyClick(rig.box, Qt::Key_Shift);
        QTest::keyClick(rig.box, Qt::Key_Right);
        rig.box->clearFocus();
        QCoreApplication::processEvents();
        QCOMPARE(rig.messages.asked().size(), 0);
        QCOMPARE(rig.box->text(), given);
    }
};

MORVANE_QTEST_MAIN(EntryBoxesTest)
#include "EntryBoxesTest.moc"
