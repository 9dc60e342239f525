// End to end: a CV changed in the editor is programmed through the Program dialog, the program's link, its
// command server and a simulated station, on the programming track and on the main line, on a serial PowerPro
// and on a PowerCab behind the USB interface; a decoder that does not answer, a Cancel in the middle of a run
// and a second editor asking for the track each end with the track, the link and the polls given back.
#include "TestMain.h"
#include "CvEditorStation.h"
#include "AccessibleEvents.h"

#include <QApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

class ProgramEndToEnd : public CvEditorStation
{
protected:
    void SetUp() override
    {
        items.push_back(loco(QStringLiteral("Switcher 3"), 3));
        items.push_back(loco(QStringLiteral("Yard 4"), 4));
        ASSERT_NO_FATAL_FAILURE(startEditorStation());
    }
};

TEST_P(ProgramEndToEnd, ChangedCv3IsWrittenOnTheProgrammingTrack)
{
    frmConfigVars *e = open(QStringLiteral("L1"));
    ASSERT_TRUE(e);
    e->editSession().setCV(0, 3, 25, false);
    a11y::EventLog heard;
    ASSERT_TRUE(heard.start());
    frmProgramCVs *d = program(e, false, 2);
    ASSERT_TRUE(d);
    ASSERT_TRUE(ends(d));
    EXPECT_EQ(d->resultText(), QStringLiteral("Programming Completed Successfully"));
    // The result shows in a label only: it is also said, once.
    EXPECT_EQ(heard.said(), QStringList{QStringLiteral("Programming Completed Successfully")});
    EXPECT_EQ(e->session().grids.colour(0, 3), CvGrids::Done);
    EXPECT_TRUE(received(QStringLiteral("9E")));
    EXPECT_TRUE(received(QStringLiteral("A0 00 03 19")));
    EXPECT_TRUE(received(QStringLiteral("9F")));
    EXPECT_EQ(simCv(3), 25);
    expectGivenBack();
    d->findChild<QPushButton *>(QStringLiteral("cmdProgQuit"))->click();
    EXPECT_TRUE(d->isHidden());
    EXPECT_EQ(e->session().EditItem.flagAt(3), u'_');
    EXPECT_EQ(host->programmed, QList<int>({0}));
    EXPECT_EQ(settings.GetInt(QStringLiteral("Program"), QStringLiteral("Scope"), -1), 2);
}

TEST_P(ProgramEndToEnd, ChangedCv3IsWrittenOnTheMainLine)
{
    frmConfigVars *e = open(QStringLiteral("L1"));
    ASSERT_TRUE(e);
    e->editSession().setCV(0, 3, 40, false);
    frmProgramCVs *d = program(e, true, 2);
    ASSERT_TRUE(d);
    ASSERT_TRUE(ends(d));
    EXPECT_EQ(d->resultText(), QStringLiteral("Programming Completed Successfully"));
    EXPECT_EQ(e->session().grids.colour(0, 3), CvGrids::Done);
    EXPECT_TRUE(received(usb()
                             ? QStringLiteral("AE 00 03 00 03 28")
                             : QStringLiteral("95 08 03 EC 02 28 %1").arg(0x03 ^ 0xEC ^ 0x02 ^ 0x28, 2, 16).toUpper()));
    EXPECT_FALSE(received(QStringLiteral("9E")));
    EXPECT_EQ(simCv(3), 40);
    expectGivenBack();
}

TEST_P(ProgramEndToEnd, OnTheMainLineTheDecoderIsAddressedWhereItIsNotWhereTheEditorSaysItWillBe)
{
    // The loco is at 3. Primary Address 5 and CV5 = 20 are typed in the editor, nothing programmed yet.
    frmConfigVars *e = open(QStringLiteral("L1"));
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->editSession().setCV(0, 1, 5, false));
    ASSERT_TRUE(e->editSession().setCV(0, 5, 20, false));
    selectCell(e, 5);
    frmProgramCVs *d = program(e, true, 1);
    ASSERT_TRUE(d);
    ASSERT_TRUE(ends(d));
    EXPECT_EQ(d->resultText(), QStringLiteral("Programming Completed Successfully"));
    EXPECT_TRUE(received(usb() ? QStringLiteral("AE 00 03 00 05 14") : QStringLiteral("95 08 03 EC 04 14 FF")));
    EXPECT_EQ(simCv(5), 20) << "the loco on the track took it";
    EXPECT_EQ(simCv(1), 3);
    child<QPushButton>(d, QStringLiteral("cmdProgQuit"))->click();

    // Scope Changed: the address goes to the loco where it is, and ends the run; Continue reaches it at its new
    // address.
    ASSERT_TRUE(e->editSession().setCV(0, 5, 21, false));
    host->messages.answer(Msg::Yes);
    d = program(e, true, 2);
    ASSERT_TRUE(ends(d));
    EXPECT_EQ(host->messages.titles().last(), QStringLiteral("Warning - Requested Change to Item Active Address"));
    EXPECT_EQ(d->resultText(), QStringLiteral("Cancelled Program of Selected CVs"));
    EXPECT_TRUE(received(usb() ? QStringLiteral("AE 00 03 00 01 05") : QStringLiteral("95 08 03 EC 00 05 EA")));
    EXPECT_EQ(simCv(1), 5);
    child<QPushButton>(d, QStringLiteral("cmdProgConf"))->click();
    ASSERT_TRUE(ends(d));
    EXPECT_EQ(d->resultText(), QStringLiteral("Programming Completed Successfully"));
    EXPECT_TRUE(received(usb() ? QStringLiteral("AE 00 05 00 05 15") : QStringLiteral("95 08 05 EC 04 15 F8")));
    EXPECT_EQ(simCv(5), 21);
    child<QPushButton>(d, QStringLiteral("cmdProgQuit"))->click();
    expectGivenBack();
}

TEST_P(ProgramEndToEnd, ADecoderThatDoesNotAnswerFailsAndGivesEverythingBack)
{
    ASSERT_TRUE(sim->control(QStringLiteral("decoder off")));
    frmConfigVars *e = open(QStringLiteral("L1"));
    ASSERT_TRUE(e);
    e->editSession().setCV(0, 3, 25, false);
    a11y::EventLog heard;
    ASSERT_TRUE(heard.start());
    frmProgramCVs *d = program(e, false, 2);
    ASSERT_TRUE(d);
    ASSERT_TRUE(ends(d));
    EXPECT_EQ(d->resultText(), QStringLiteral("Failed to Program Selected CVs"));
    EXPECT_EQ(heard.said(), QStringList{QStringLiteral("Failed to Program Selected CVs")});
    EXPECT_EQ(e->session().grids.colour(0, 3), CvGrids::Changed);
    EXPECT_TRUE(e->cellFailed && e->cellFailed(0, 3));
    EXPECT_TRUE(received(QStringLiteral("9F")));
    EXPECT_EQ(d->findChild<QPushButton *>(QStringLiteral("cmdProgConf"))->text(), QStringLiteral("Continue"));
    expectGivenBack();
    d->findChild<QPushButton *>(QStringLiteral("cmdProgQuit"))->click();
    EXPECT_EQ(e->session().EditItem.flagAt(3), u'P') << "nothing was programmed";
    EXPECT_TRUE(host->programmed.isEmpty());
}

TEST_P(ProgramEndToEnd, CancelInTheMiddleAndASecondEditorRefused)
{
    frmConfigVars *e = open(QStringLiteral("L1"));
    frmConfigVars *other = open(QStringLiteral("L2"));
    ASSERT_TRUE(e && other);
    frmProgramCVs *d = program(e, false, 0); // every CV of the grid
    ASSERT_TRUE(d);
    ASSERT_TRUE(waitUntil([&] { return received(QStringLiteral("A0 00 02 00")); }, 60000));

    other->editSession().setCV(0, 3, 9, false);
    frmProgramCVs *d2 = program(other, false, 2);
    ASSERT_TRUE(d2);
    EXPECT_EQ(d2->resultText(), QStringLiteral("Stopped - Program Track in Use - Item 1"));

    d->findChild<QPushButton *>(QStringLiteral("cmdProgQuit"))->click();
    ASSERT_TRUE(ends(d));
    EXPECT_EQ(d->resultText(), QStringLiteral("Cancelled Program of Selected CVs"));
    EXPECT_TRUE(received(QStringLiteral("9F")));
    EXPECT_FALSE(received(QStringLiteral("A0 00 80 00"))) << "the run stopped before the end of the grid";
    expectGivenBack();

    // The track is free again for the other editor.
    d2->findChild<QPushButton *>(QStringLiteral("cmdProgQuit"))->click();
    d2 = program(other, false, 2);
    ASSERT_TRUE(ends(d2));
    EXPECT_EQ(d2->resultText(), QStringLiteral("Programming Completed Successfully"));
    EXPECT_EQ(simCv(3), 9);
}

TEST_P(ProgramEndToEnd, ProgramAccessoryAddressesTheDecoderOnTheMainLineWithThePollsPaused)
{
    // An NCE decoder programmed on main, two outputs at 0017 and 0018, output 1 its programming address.
    clsItem acc = clsItem::blankTemplate();
    acc.setItemType(clsItem::TypeAccessory);
    acc.setDescription(QStringLiteral("Yard points"));
    acc.setItemFlags(QStringLiteral("__P_______"));
    acc.setMainCV(0, 5);
    acc.setMainCV(8, 0);
    for (auto [slot, value] : {std::pair{112, 1}, {113, 2}, {116, 1}, {0, 17}, {1, 18}})
        acc.setHiddenCV(slot, quint8(value));
    items.push_back(acc);
    frmConfigVars *e = open(QStringLiteral("L3"));
    ASSERT_TRUE(e);
    child<QPushButton>(e, QStringLiteral("cmdProgAccsy"))->click();
    ASSERT_TRUE(waitUntil([&] { return e->programDialog() && e->programDialog()->isVisible(); }, 60000));
    frmProgramCVs *d = e->programDialog();
    EXPECT_FALSE(ms.pollGate.pollsMayRun()) << "the polls wait while the user readies the decoder";
    EXPECT_EQ(host->messages.titles().first(), QStringLiteral("Check Accessory in Program Mode"));

    child<QPushButton>(d, QStringLiteral("cmdProgConf"))->click();
    ASSERT_TRUE(ends(d));
    EXPECT_EQ(d->resultText(), QStringLiteral("Programming Completed Successfully"));
    EXPECT_TRUE(received(QStringLiteral("AD 00 11 03 00"))) << "the accessory command to output address 0017";
    EXPECT_EQ(e->session().grids.colour(0, 1), CvGrids::Done);
    EXPECT_EQ(e->session().grids.colour(0, 9), CvGrids::Done);

    child<QPushButton>(d, QStringLiteral("cmdProgQuit"))->click();
    EXPECT_TRUE(d->isHidden());
    EXPECT_EQ(host->messages.titles().last(), QStringLiteral("Check Accessory in Operational Mode"));
    expectGivenBack();
}

TEST_P(ProgramEndToEnd, ALightItTakesItsModuleAddressAndItsLightingCvsOnTheMainLine)
{
    // A Light-It in locomotive mode at module address 0003, lamp 1 on F5; its Params page offers Program As.
    clsItem lit = clsItem::blankTemplate();
    lit.setItemType(clsItem::TypeAccessory);
    lit.setDescription(QStringLiteral("Signal box lamps"));
    lit.setItemFlags(QStringLiteral("__P__L____"));
    for (auto [slot, value] : {std::pair{112, 1}, {113, 1}, {116, 1}, {119, 1}, {120, 1}, {0, 3}})
        lit.setHiddenCV(slot, quint8(value));
    lit.setMainCV(142, 3);
    lit.setMainCV(131, 5);
    items.push_back(lit);
    frmConfigVars *e = open(QStringLiteral("L3"));
    ASSERT_TRUE(e);
    child<QTabWidget>(e, QStringLiteral("sstCfigVars"))->setCurrentIndex(2);
    auto *programAs = child<QPushButton>(e, QStringLiteral("cmdProgAccsy"));
    ASSERT_TRUE(programAs->isVisible() && programAs->isEnabled());
    ASSERT_EQ(programAs->text(), QStringLiteral("Program As"));
    QTest::mouseClick(programAs, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return e->programDialog() && e->programDialog()->isVisible(); }, 60000));
    frmProgramCVs *d = e->programDialog();
    EXPECT_EQ(host->messages.titles().first(), QStringLiteral("Check Light-It in Program Mode"));

    // Its lighting CVs, one per confirmation: CV132 first, to the Light-It at address 3.
    child<QRadioButton>(d, QStringLiteral("optPrAccsy1"))->click();
    child<QPushButton>(d, QStringLiteral("cmdProgConf"))->click();
    ASSERT_TRUE(ends(d));
    EXPECT_EQ(d->resultText(), QStringLiteral("Programming Completed Successfully"));
    EXPECT_TRUE(received(usb() ? QStringLiteral("AE 00 03 00 84 05")
                               : QStringLiteral("95 08 03 EC 83 05 %1").arg(0x03 ^ 0xEC ^ 0x83 ^ 0x05, 2, 16).toUpper()));
    EXPECT_EQ(simCv(132), 5);
    EXPECT_EQ(child<QPushButton>(d, QStringLiteral("cmdProgConf"))->text(), QStringLiteral("Next CV"));
    child<QPushButton>(d, QStringLiteral("cmdProgQuit"))->click();
    EXPECT_TRUE(d->isHidden());
    EXPECT_EQ(host->messages.titles().size(), 1) << "a Light-It needs no operational-mode reminder";

    // The module address: a write of CV1 = 1 sent to address 3, which the Light-It in its program mode takes as
    // its own (the simulated decoder at 3 takes the CV).
    QTest::mouseClick(programAs, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return d->isVisible(); }, 60000));
    ASSERT_TRUE(child<QRadioButton>(d, QStringLiteral("optPrAccsy0"))->isChecked());
    child<QPushButton>(d, QStringLiteral("cmdProgConf"))->click();
    ASSERT_TRUE(ends(d));
    EXPECT_EQ(d->resultText(), QStringLiteral("Programming Completed Successfully"));
    EXPECT_TRUE(received(usb() ? QStringLiteral("AE 00 03 00 01 01")
                               : QStringLiteral("95 08 03 EC 00 01 %1").arg(0x03 ^ 0xEC ^ 0x00 ^ 0x01, 2, 16).toUpper()));
    EXPECT_EQ(simCv(1), 1);
    EXPECT_EQ(e->session().grids.colour(1, 15), CvGrids::Done) << "CV143";
    EXPECT_EQ(e->session().grids.colour(1, 16), CvGrids::Done) << "CV144";
    child<QPushButton>(d, QStringLiteral("cmdProgQuit"))->click();
    EXPECT_TRUE(d->isHidden());
    expectGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Systems, ProgramEndToEnd, ::testing::Values("powercab", "powerpro"));

MORVANE_TEST_MAIN(ProgramEndToEndTest)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
