// The CV editor as a user meets it: opened from Edit CVs on the demonstration list, a description and CVs
// changed on the base page and an index page with their catalogue names shown, Update Item putting the new
// row in the list and Undo bringing the old one back; every item type displayed; the clipboard between two
// editors; the same item never open twice.
#include "TestMain.h"
#include "core/CountHold.h"
#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "cveditor/CvCatalogue.h"
#include "cveditor/CvEditorAttachment.h"
#include "cveditor/frmConfigVars.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

QList<frmConfigVars *> editors()
{
    QList<frmConfigVars *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<frmConfigVars *>(w); e && !e->isHidden())
            out << e;
    return out;
}

template <class T>
T *frmConfigVarsChild(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

QTableWidgetItem *cell(frmConfigVars *e, int k) { return e->grid()->item(k % 10 + 1, k / 10 + 1); }

void rightClick(frmConfigVars *e, int k)
{
    QTableWidget *g = e->grid();
    const QRect r = g->visualItemRect(cell(e, k));
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, r.center());
}

// A click on a check box or option button, on its indicator.
void frmConfigVarsClickBox(QWidget *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

void typeValue(frmConfigVars *e, const QString &dec)
{
    auto *field = frmConfigVarsChild<QLineEdit>(e, "txtCVVal0");
    field->selectAll();
    QTest::keyClicks(field, dec);
    frmConfigVarsChild<QPushButton>(e, "cmdCVValOK")->click();
}

} // namespace

class ConfigVarsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<MorvaneState> state;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<frmMorvane> window;
    ScriptedMessages messages;
    std::unique_ptr<ItemListAttachment> items;
    std::unique_ptr<CvEditorAttachment> cved;

    frmConfigVars *openRow(int row)
    {
        items->controller().selectOnlyRow(row);
        items->controller().setCurrentRow(row);
        window->runHandler(QStringLiteral("mnuItemEditCVs"));
        for (frmConfigVars *e : editors())
            if (e->property("tag").toString() == QStringLiteral("ConfigVars") + state->items().sCurItemKey)
                return e;
        return nullptr;
    }
    int rowOf(const QString &desc)
    {
        for (int r = 1; r <= items->controller().shownRows(); ++r)
            if (items->controller().rowText(r, 0) == desc)
                return r;
        return 0;
    }

private slots:
    void init()
    {
        state = std::make_unique<MorvaneState>();
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("Morvane.conf")));
        settings->SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadItemList"), QStringLiteral("1"));
        window = std::make_unique<frmMorvane>(*state, *settings);
        messages = ScriptedMessages();
        window->setMessageService(&messages);
        items = std::make_unique<ItemListAttachment>(*window, *state, *settings);
        cved = std::make_unique<CvEditorAttachment>(*window, *state, *items);
        frmMorvane::StartOptions options;
        options.exampleDirs = {QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists")};
        options.showSplash = false;
        window->Form_Load(options);
        QVERIFY(state->items().bItemListLoaded);
        QVERIFY(!CvCatalogue::shared().isEmpty());
    }
    void cleanup()
    {
        cved.reset();
        items.reset();
        window.reset();
        state.reset();
    }

    void editLocoUpdateItemAndUndo()
    {
        const int row = rowOf(QStringLiteral("GP9 #1752 - Road Switcher"));
        QVERIFY(row > 0);
        frmConfigVars *e = openRow(row);
        QVERIFY(e);
        QCOMPARE(state->iOpenEditors, 1);
        QVERIFY(e->windowTitle().endsWith(QStringLiteral("Configuration Variables")));
        QCOMPARE(e->property("tag").toString(), QStringLiteral("ConfigVars") + state->items().sCurItemKey);
        // The same row again brings the open editor forward: still one.
        window->runHandler(QStringLiteral("mnuItemEditCVs"));
        QCOMPARE(editors().size(), 1);
        QCOMPARE(state->iOpenEditors, 1);

        auto *desc = frmConfigVarsChild<QLineEdit>(e, "txtItemDesc");
        desc->setText(QStringLiteral("GP9 #1752 - Yard Switcher"));
        emit desc->editingFinished();
        QVERIFY(e->bCVsChanged());
        QVERIFY(frmConfigVarsChild<QPushButton>(e, "cmdUpdate")->isEnabled());

        // CV 3 on the base page: its name from the catalogue, the value written and the cell marked changed.
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e, 60000));
        rightClick(e, 3);
        QVERIFY(e->valueEditorOpen());
        QCOMPARE(frmConfigVarsChild<QLabel>(e, "lblCVVDesc")->text(), QStringLiteral("Acceleration Rate"));
        QCOMPARE(frmConfigVarsChild<QLabel>(e, "lblCVVNum")->text(), QStringLiteral("003"));
        typeValue(e, QStringLiteral("40"));
        QVERIFY(!e->valueEditorOpen());
        QCOMPARE(cell(e, 3)->text(), QStringLiteral("040"));
        QCOMPARE(cell(e, 3)->background().color(), QColor(0xFF, 0xCC, 0xCC));
        QCOMPARE(e->session().EditItem.flagAt(3), u'P');

        // Cancel stores nothing.
        rightClick(e, 4);
        auto *field = frmConfigVarsChild<QLineEdit>(e, "txtCVVal0");
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("99"));
        frmConfigVarsChild<QPushButton>(e, "cmdCVVQuit")->click();
        QCOMPARE(e->session().EditItem.MainCV(3), 0);

        // An index page: NMRA pages added on the Pages tab, a CV of page 1 named and stored.
        e->SelectTabCfigVars(4);
        frmConfigVarsChild<QCheckBox>(e, "chkAddIndxPgs")->click();
        QCOMPARE(e->session().EditItem.IndexPages(), 4);
        frmConfigVarsChild<QRadioButton>(e, "optIndexPg2")->click();
        QCOMPARE(e->CurrGrid(), 4);
        QCOMPARE(cell(e, 0)->text(), QStringLiteral("X1L"));
        rightClick(e, 5);
        QCOMPARE(frmConfigVarsChild<QLabel>(e, "lblCVVNum")->text(), QStringLiteral("1.261"));
        typeValue(e, QStringLiteral("7"));
        QCOMPARE(e->session().EditItem.IndexCV(1, 4), 7);

        const int before = state->items().ItemCount;
        frmConfigVarsChild<QPushButton>(e, "cmdUpdate")->click();
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
        QCOMPARE(state->iOpenEditors, 0);
        QCOMPARE(int(items->listState().ItemList.size()), before + 1);
        QVERIFY(items->listState().ItemList[size_t(row - 1)].Deleted() ||
                rowOf(QStringLiteral("GP9 #1752 - Road Switcher")) == 0);
        QVERIFY(rowOf(QStringLiteral("GP9 #1752 - Yard Switcher")) > 0);
        QCOMPARE(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")), 0);
        const clsItem &added = items->listState().ItemList.back();
        QCOMPARE(added.MainCV(2), 40);
        QCOMPARE(added.IndexCV(1, 4), 7);
        QVERIFY(window->panelText(1).endsWith(QStringLiteral(" @")));

        window->runHandler(QStringLiteral("mnuEditUndo"));
        QVERIFY(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")) > 0);
        QCOMPARE(rowOf(QStringLiteral("GP9 #1752 - Yard Switcher")), 0);
        QVERIFY(messages.asked().isEmpty());
    }

    void everyItemTypeIsDisplayed()
    {
        struct Case {
            const char *desc;
            const char *prim, *ext, *cnst;
            bool configTab, typeFixed;
        };
        const Case cases[] = {
            {"SD40-2 #7029 - Mainline", "003", "7029", "000", true, true},
            {"Freight Consist 10", "===", "====", "010", true, true},
            {"F7A #21 - Lead Unit", "021", "0000", "010     F", true, true},
            {"Yard Throat Turnouts", "0001", "====", "===", true, true},
            {"Blank Item #9", "000", "0000", "000", false, false},
        };
        for (const Case &c : cases) {
            frmConfigVars *e = openRow(rowOf(QString::fromUtf8(c.desc)));
            QVERIFY2(e, c.desc);
            QCOMPARE(frmConfigVarsChild<QLineEdit>(e, "txtPrimAddr")->text(), QString::fromLatin1(c.prim));
            QCOMPARE(frmConfigVarsChild<QLineEdit>(e, "txtExtdAddr")->text(), QString::fromLatin1(c.ext));
            QCOMPARE(frmConfigVarsChild<QLineEdit>(e, "txtCnstAddr")->text(), QString::fromLatin1(c.cnst));
            auto *tabs = frmConfigVarsChild<QTabWidget>(e, "sstCfigVars");
            QCOMPARE(tabs->isTabEnabled(1), c.configTab);
            // A consist shows its identity and its locomotive assignment only; an accessory its parameters, and
            // its address and names pages while it is programmed on main; a locomotive every tab.
            const bool acc = e->session().isAccessory();
            const bool onMain = e->session().EditItem.HiddenCV(112) != 0;
            for (int t = 2; t <= 5; ++t)
                QCOMPARE(tabs->isTabVisible(t),
                         acc ? (t == 2 || t == 3) && onMain
                             : QString::fromLatin1(c.desc) != QLatin1String("Freight Consist 10"));
            QCOMPARE(!frmConfigVarsChild<QRadioButton>(e, "optTypeLoco")->isEnabled() ||
                         frmConfigVarsChild<QRadioButton>(e, "optTypeLoco")->isChecked(),
                     c.typeFixed);
            QVERIFY(!e->bCVsChanged());
            // The Pages tab of a loco paints its maker options without marking the item edited.
            if (QString::fromLatin1(c.desc).startsWith(QLatin1String("SD40"))) {
                e->SelectTabCfigVars(4);
                QVERIFY(!e->bCVsChanged());
                QCOMPARE(e->CurrDescList(), 0);
            }
            e->cmdQuitCV_Click();
            QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
        }
        QVERIFY(messages.asked().isEmpty());
        QCOMPARE(state->iOpenEditors, 0);
        QCOMPARE(state->iCfgVarsLoaded, 0);
    }

    void cv29SaysWhichKindOfDecoderWithoutMarkingAnEdit()
    {
        // A locomotive stored with bit 7 of CV 29 set, an accessory stored with it clear: each editor shows and
        // would program CV 29 for its own kind of decoder, and neither counts that as an edit.
        struct Case {
            const char *desc;
            int stored, shown;
        };
        const Case cases[] = {
            {"SD40-2 #7029 - Mainline", 0x80 | 0x22, 0x22},
            {"Yard Throat Turnouts", 0x40, 0xC0},
        };
        for (const Case &c : cases) {
            const int row = rowOf(QString::fromUtf8(c.desc));
            clsItem &stored = items->listState().ItemList[size_t(items->controller().indexAtRow(row))];
            stored.setMainCV(28, quint8(c.stored));
            frmConfigVars *e = openRow(row);
            QVERIFY2(e, c.desc);
            QCOMPARE(int(e->session().EditItem.MainCV(28)), c.shown);
            QCOMPARE(cell(e, 29)->text(), QString::number(c.shown).rightJustified(3, u'0'));
            QVERIFY(!e->bCVsChanged());
            QVERIFY(!e->session().EditItem.isEdited());
            e->cmdQuitCV_Click();
            QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
            QCOMPARE(int(stored.MainCV(28)), c.stored);
        }
        QVERIFY(messages.asked().isEmpty());
    }

    void makerGreysCvsTheDecoderLacks()
    {
        frmConfigVars *e = openRow(rowOf(QStringLiteral("SD40-2 #7029 - Mainline")));
        e->SelectTabCfigVars(4);
        e->chooseMaker(3); // ESU LokSound: four index pages
        QVERIFY(e->bCVsChanged());
        QCOMPARE(e->session().EditItem.IndexPages(), 4);
        e->selectView(1, 0); // Extended Lo
        QCOMPARE(e->CurrGrid(), 2);
        QCOMPARE(e->CurrDescList(), 20);
        QCOMPARE(cell(e, 1)->background().color(), QColor(0xDD, 0xDD, 0xDD));
        QCOMPARE(cell(e, 3)->background().color(), QColor(Qt::white));
        frmConfigVarsChild<QCheckBox>(e, "chkShowAll")->click();
        QVERIFY(state->cveditor().bAllIndexCVs);
        QCOMPARE(cell(e, 1)->background().color(), QColor(Qt::white));
        // A name chosen in a description list opens the value editor on its CV.
        e->chooseName(0, 0);
        QVERIFY(e->valueEditorOpen());
        messages.answer(Msg::No);
        e->cmdQuitCV_Click();
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
        QCOMPARE(messages.titles().last().left(17), QStringLiteral("Confirm Action - "));
    }

    void closeWithChangesAsksAndCancelKeepsTheEdits()
    {
        frmConfigVars *e = openRow(rowOf(QStringLiteral("SD40-2 #7029 - Mainline")));
        auto *desc = frmConfigVarsChild<QLineEdit>(e, "txtItemDesc");
        desc->setText(QStringLiteral("Changed"));
        emit desc->editingFinished();
        messages.answer(Msg::Cancel);
        e->cmdQuitCV_Click();
        QCOMPARE(editors().size(), 1);
        QVERIFY(e->bCVsChanged());
        messages.answer(Msg::Yes);
        e->cmdQuitCV_Click();
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
        QVERIFY(rowOf(QStringLiteral("Changed")) > 0);
    }

    void lightItAndSusiEditTheGridThatIsShown()
    {
        // A Light-It accessory shows and edits CV 129-256.
        const int row = rowOf(QStringLiteral("Yard Throat Turnouts"));
        items->listState().ItemList[size_t(items->controller().indexAtRow(row))].setFlagAt(6, u'L');
        frmConfigVars *acc = openRow(row);
        acc->show();
        QVERIFY(QTest::qWaitForWindowExposed(acc, 60000));
        QCOMPARE(acc->CurrGrid(), 1);
        QCOMPARE(cell(acc, 0)->text(), QStringLiteral("128"));
        rightClick(acc, 15);
        QCOMPARE(frmConfigVarsChild<QLabel>(acc, "lblCVVDesc")->text(), QStringLiteral("Light-It Address Low Byte"));
        typeValue(acc, QStringLiteral("9"));
        QCOMPARE(acc->session().EditItem.MainCV(142), 9);
        QCOMPARE(acc->session().EditItem.MainCV(14), 0);
        QCOMPARE(state->iCfgVarsLoaded, 1);
        messages.answer(Msg::No);
        acc->cmdQuitCV_Click();
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
        QCOMPARE(state->iCfgVarsLoaded, 0);

        // The SUSI page shows grid 12; its value editor writes SUSI CVs, and leaving the page leaves the grid.
        frmConfigVars *e = openRow(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")));
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e, 60000));
        e->SelectTabCfigVars(5);
        QCOMPARE(e->CurrGrid(), 12);
        QCOMPARE(cell(e, 0)->text(), QStringLiteral("896"));
        rightClick(e, 4);
        QCOMPARE(frmConfigVarsChild<QLabel>(e, "lblCVVNum")->text(), QStringLiteral("900"));
        QCOMPARE(frmConfigVarsChild<QLabel>(e, "lblCVVDesc")->text(), QStringLiteral("Manufacturer ID Number"));
        typeValue(e, QStringLiteral("12"));
        QCOMPARE(e->session().EditItem.SusiCV(3), 12);
        QCOMPARE(e->session().EditItem.MainCV(3), 0);
        e->SelectTabCfigVars(0);
        QCOMPARE(e->CurrGrid(), 0);
        rightClick(e, 4);
        typeValue(e, QStringLiteral("13"));
        QCOMPARE(e->session().EditItem.SusiCV(3), 12);
        QCOMPARE(e->session().EditItem.MainCV(3), 13);
    }

    void featurePagesAreReachedFromEditCVs()
    {
        // A loco's Speed, Funct'n and SUSI tabs open their pages; an edit there reaches the grid and the item.
        frmConfigVars *e = openRow(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")));
        QVERIFY(e);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e, 60000));
        auto *tabs = frmConfigVarsChild<QTabWidget>(e, "sstCfigVars");
        for (int t : {2, 3, 5})
            QVERIFY(tabs->isTabEnabled(t));
        e->SelectTabCfigVars(2);
        QVERIFY(frmConfigVarsChild<QWidget>(e, "fraSpeedPage")->isVisible());
        auto *accel = frmConfigVarsChild<QLineEdit>(e, "txtSpdAdj0");
        accel->setFocus();
        accel->selectAll();
        QTest::keyClicks(accel, QStringLiteral("7"));
        QTest::keyClick(accel, Qt::Key_Return);
        QCOMPARE(e->session().EditItem.MainCV(2), 7);
        QCOMPARE(cell(e, 3)->text(), QStringLiteral("007"));
        e->SelectTabCfigVars(3);
        QVERIFY(frmConfigVarsChild<QWidget>(e, "fraFunctionPage")->isVisible());
        e->SelectTabCfigVars(5);
        QVERIFY(frmConfigVarsChild<QWidget>(e, "fraSusiPage")->isVisible());
        QVERIFY(!frmConfigVarsChild<QPushButton>(e, "cmdProgram")->isEnabled());
        messages.answer(Msg::No);
        e->cmdQuitCV_Click();
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
    }

    void configPageWritesItsCvsByMeaning()
    {
        frmConfigVars *e = openRow(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")));
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e, 60000));
        e->SelectTabCfigVars(1);
        const quint8 cv29 = e->session().EditItem.MainCV(28);
        auto *ext = frmConfigVarsChild<QCheckBox>(e, "chkCfgBas0");
        frmConfigVarsClickBox(ext);
        QCOMPARE(e->session().EditItem.MainCV(28), quint8(cv29 ^ 0x20));
        QCOMPARE(ext->isChecked(), bool((cv29 ^ 0x20) & 0x20));
        QCOMPARE(e->session().EditItem.ItemFlags().mid(1, 2), QStringLiteral("EP"));
        QVERIFY(frmConfigVarsChild<QPushButton>(e, "cmdUpdate")->isEnabled());

        // A key on a bit box changes nothing.
        auto *fwdDc = frmConfigVarsChild<QCheckBox>(e, "chkAutoStop0");
        frmConfigVarsChild<QRadioButton>(e, "optCfgSel1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(fwdDc->isVisible() && fwdDc->width() > 0, 60000);
        QTest::keyClick(fwdDc, Qt::Key_Space);
        QCOMPARE(e->session().EditItem.MainCV(26) & 0x20, 0);
        frmConfigVarsClickBox(fwdDc);
        QCOMPARE(e->session().EditItem.MainCV(26) & 0x20, 0x20);

        // The PWM period is stored as its CV 9 code and shown as the period that code gives.
        auto *pwm = frmConfigVarsChild<QLineEdit>(e, "txtPWM");
        pwm->setFocus();
        pwm->selectAll();
        QTest::keyClicks(pwm, QStringLiteral("300"));
        QTest::keyClick(pwm, Qt::Key_Return);
        QCOMPARE(e->session().EditItem.MainCV(8), 36);
        QCOMPARE(pwm->text(), QStringLiteral("294"));

        // "1234" keeps "234", above the EMF limit: refused, nothing stored.
        auto *emf = frmConfigVarsChild<QLineEdit>(e, "txtEMF");
        const quint8 cv10 = e->session().EditItem.MainCV(9);
        emf->setFocus();
        emf->selectAll();
        QTest::keyClicks(emf, QStringLiteral("1234"));
        QVERIFY(QTest::qWaitFor([&] { return !messages.asked().isEmpty(); }, 60000));
        QCOMPARE(messages.titles().last(), QStringLiteral("Entry Value Error"));
        QCOMPARE(messages.asked().last().message,
                 QStringLiteral("EMF Feedback Cutout values must be between 001 and 128"));
        QCOMPARE(emf->text(), QStringLiteral("000"));
        QCOMPARE(e->session().EditItem.MainCV(9), cv10);

        // "TRIX" sets CV 12 to 8 once the power source may be chosen.
        if (!frmConfigVarsChild<QRadioButton>(e, "optCfgSel3")->isEnabled())
            frmConfigVarsClickBox(frmConfigVarsChild<QCheckBox>(e, "chkCfgBas3"));
        QVERIFY(frmConfigVarsChild<QRadioButton>(e, "optCfgSel3")->isEnabled());
        frmConfigVarsChild<QRadioButton>(e, "optCfgSel3")->click();
        QTRY_VERIFY_WITH_TIMEOUT(frmConfigVarsChild<QRadioButton>(e, "optCfgPwr3")->isVisible(), 60000);
        frmConfigVarsClickBox(frmConfigVarsChild<QRadioButton>(e, "optCfgPwr3"));
        QCOMPARE(e->session().EditItem.MainCV(11), 8);
        QVERIFY(frmConfigVarsChild<QRadioButton>(e, "optCfgPwr3")->isChecked());
        messages.answer(Msg::No);
        e->cmdQuitCV_Click();
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
    }

    // A refused entry shows one message, after the key, however the box is then left; a value the editor put in a
    // box is never refused.
    void entryBoxRefusesOnce_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");
        const QString desc64 = QString(64, QLatin1Char('d'));
        QTest::newRow("primary address") << 0 << "txtPrimAddr" << "200"
                                         << "Primary Address must be between 001 and 127" << "000";
        QTest::newRow("user identifier") << 0 << "txtUserID0" << "256"
                                         << "User Identity values must be between 000 and 255" << "000";
        QTest::newRow("description") << 0 << "txtItemDesc" << desc64 + QLatin1Char('e')
                                     << "Item Description is limited to 64 Characters" << desc64;
        QTest::newRow("EMF cutout") << 1 << "txtEMF" << "129"
                                    << "EMF Feedback Cutout values must be between 001 and 128" << "000";
    }
    void entryBoxRefusesOnce()
    {
        QFETCH(int, tab);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, after);
        frmConfigVars *e = openRow(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")));
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        e->SelectTabCfigVars(tab);
        auto *field = e->findChild<QLineEdit *>(box);
        QVERIFY(field);
        QTRY_VERIFY(field->isVisible());
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), after);
        // The focus leaves the box before the message comes up, and Enter is pressed in it too.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(QTest::qWaitFor([&] { return !messages.asked().isEmpty(); }, 60000));
        QCoreApplication::processEvents();
        QCOMPARE(messages.asked().size(), 1);
        QCOMPARE(messages.asked().front().title, QStringLiteral("Entry Value Error"));
        QVERIFY2(messages.asked().front().message.startsWith(message), qPrintable(messages.asked().front().message));
        QCOMPARE(field->text(), after);
        QCOMPARE(field->selectedText(), after);

        // What the editor shows is not typed: entering and leaving the box asks nothing.
        field->setText(typed.left(64));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(messages.asked().size(), 1);
        messages.answer(Msg::No);
        e->cmdQuitCV_Click();
        QTRY_VERIFY(editors().isEmpty());
    }

    void valueEditorRefusesAValueAbove255()
    {
        frmConfigVars *e = openRow(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")));
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e, 60000));
        rightClick(e, 2);
        auto *dec = frmConfigVarsChild<QLineEdit>(e, "txtCVVal0");
        dec->selectAll();
        QTest::keyClicks(dec, QStringLiteral("1234"));
        QCOMPARE(dec->text(), QStringLiteral("234"));
        QCOMPARE(frmConfigVarsChild<QLineEdit>(e, "txtCVVal1")->text(), QStringLiteral("EA"));
        QTest::keyClicks(dec, QStringLiteral("6"));
        QCOMPARE(messages.titles().last(), QStringLiteral("CV Value Error"));
        QCOMPARE(dec->text(), QStringLiteral("000"));
        QCOMPARE(frmConfigVarsChild<QLineEdit>(e, "txtCVVal1")->text(), QStringLiteral("00"));
        frmConfigVarsChild<QCheckBox>(e, "chkCVVBit7")->click();
        frmConfigVarsChild<QCheckBox>(e, "chkCVVBit0")->click();
        QCOMPARE(dec->text(), QStringLiteral("129"));
        QCOMPARE(frmConfigVarsChild<QLineEdit>(e, "txtCVVal1")->text(), QStringLiteral("81"));
    }

    void clipboardCopiesBetweenTwoEditors()
    {
        frmConfigVars *from = openRow(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")));
        frmConfigVars *to = openRow(rowOf(QStringLiteral("SD40-2 #7029 - Mainline")));
        QVERIFY(from && to && from != to);
        QCOMPARE(state->iOpenEditors, 2);
        QVERIFY(!frmConfigVarsChild<QPushButton>(to, "cmdPasteMnCV")->isEnabled());
        frmConfigVarsChild<QPushButton>(from, "cmdCopyAllCV")->click();
        QVERIFY(state->cveditor().bCVsCopied);
        QVERIFY(frmConfigVarsChild<QPushButton>(from, "cmdPasteMnCV")->isEnabled());
        // The other editor follows the clipboard when its paste rule runs again (here: a maker change).
        QVERIFY(!frmConfigVarsChild<QPushButton>(to, "cmdPasteMnCV")->isEnabled());
        to->chooseMaker(3);
        QVERIFY(frmConfigVarsChild<QPushButton>(to, "cmdPasteMnCV")->isEnabled());
        frmConfigVarsChild<QPushButton>(to, "cmdPasteMnCV")->click();
        QCOMPARE(to->session().EditItem.MainCV(0), 3);
        QCOMPARE(to->session().EditItem.MainCV(28), 6);
        QVERIFY(to->bCVsChanged());
        QCOMPARE(to->session().EditItem.flagAt(3), u'P');
    }
    void theListUnlocksWhateverOrderTheWindowsCloseIn()
    {
        // An editor open, then a window that blocks the list (the consist status view), the editor closed first.
        frmConfigVars *e = openRow(rowOf(QStringLiteral("SD40-2 #7029 - Mainline")));
        QVERIFY(e);
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuFileOpen")));
        CountHold consistView(state->iOpenEditors, -1000, [this] { window->locks().SetDialogLock(); });
        e->cmdQuitCV_Click();
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuFileOpen")));
        consistView.release();
        QCOMPARE(state->iOpenEditors, 0);
        QVERIFY(window->itemEnabled(QStringLiteral("mnuFileOpen")));
        QVERIFY(window->itemEnabled(QStringLiteral("mnuFileNew")));
        QVERIFY(window->itemEnabled(QStringLiteral("mnuEditCut")));
    }

    void twoNewConsistsTakeDifferentAddresses()
    {
        std::vector<clsItem> &list = items->listState().ItemList;
        list.push_back(clsItem::blankTemplate());
        list.push_back(clsItem::blankTemplate());
        items->controller().RefreshItemList();
        const int rows = items->controller().shownRows();
        frmConfigVars *first = openRow(rows - 1);
        frmConfigVars *second = openRow(rows);
        QVERIFY(first && second && first != second);
        frmConfigVarsChild<QRadioButton>(first, "optTypeCnst")->click();
        frmConfigVarsChild<QRadioButton>(second, "optTypeCnst")->click();
        QVERIFY(first->session().isConsist() && second->session().isConsist());
        QVERIFY(first->session().consistAddress() != 0);
        QVERIFY(second->session().consistAddress() != 0);
        QVERIFY(first->session().consistAddress() != second->session().consistAddress());
        // A discarded consist gives its address back.
        const int freed = first->session().consistAddress();
        messages.answer(Msg::No);
        first->cmdQuitCV_Click();
        QTRY_COMPARE_WITH_TIMEOUT(editors().size(), 1, 60000);
        QCOMPARE(cved->consistStatus().at(freed), QChar(u'N'));
    }
};

MORVANE_QTEST_MAIN(ConfigVarsTest)
#include "frmConfigVarsTest.moc"
