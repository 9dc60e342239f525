/*
 * Checks the start values of a new MorvaneState and what reset() puts back. Sections are read
 * through const accessors such as turnouts() and written through their Owned counterparts, while
 * the operate buffer, queue and poll gate are plain members. The tests cover the shared tables'
 * defaults, the cab template copied into each of the 64 cab records, and the split between values
 * reset() restores and user choices it keeps.
 */
#include "core/MorvaneState.h"

#include <gtest/gtest.h>
#include <memory>

TEST(MorvaneState, StartValuesOfTheSharedTables)
{
    auto s = std::make_unique<MorvaneState>();
    // Every turnout address is free and every turnout bit is set.
    for (const auto &t : s->turnouts().TurnoutTable) {
        ASSERT_EQ(t[0], 2048);
        ASSERT_EQ(t[5], 0);
    }
    for (uint8_t b : s->turnouts().TurnoutStates)
        ASSERT_EQ(b, 255);
    EXPECT_EQ(s->turnouts().sTurnoutMemHex, QString(512, QLatin1Char('F')));
    EXPECT_EQ(s->consists().sCnstStatus, QString(128, QLatin1Char('N')));
    EXPECT_EQ(s->transfers().byNextCabPage, 137);
    EXPECT_EQ(s->aiu().AIUInputStates[63][13], QStringLiteral("N"));
    EXPECT_EQ(s->link().sSystemName, QStringLiteral("No System Found"));
    EXPECT_EQ(s->link().sNCEVersion, QStringLiteral("====="));
    EXPECT_EQ(s->items().sCurItemKey, QStringLiteral("L1"));
    EXPECT_FALSE(s->bMacroFormOpen);
    EXPECT_EQ(s->items().iMRUTop, -1);
    EXPECT_TRUE(s->pollGate.pollsMayRun());
    EXPECT_TRUE(s->link().bTrackPowerOn);
    EXPECT_TRUE(s->queue.bQueueEmpty());
    EXPECT_EQ(s->opBuff.OperateSlots, QStringLiteral("DDDDDDDD"));
    // lstFncOptn is static, so it is read without an instance: its first list has 8 entries and
    // its second joins to 13131202.
    EXPECT_EQ(MorvaneState::lstFncOptn[0].size(), 8);
    // 64 cab records from the template, each with recall depth 2 and bell/horn 18.
    ASSERT_EQ(s->cabs().CabList.size(), 64u);
    for (const clsNCECab &cab : s->cabs().CabList) {
        EXPECT_EQ(cab.RecallDepth(), 2);
        EXPECT_EQ(cab.BellHornFunction(), 18);
        EXPECT_EQ(cab.CabType(), QStringLiteral("u"));
        EXPECT_EQ(cab.Loco(5), QString(36, QLatin1Char('0')));
    }
    // The blank item template is likewise static and is read without a state instance.
    EXPECT_EQ(clsItem::blankTemplate().Description(), QStringLiteral("Blank Item"));
    EXPECT_EQ(clsItem::blankTemplate().ItemFlags(), QStringLiteral("__P_N00___"));
    EXPECT_EQ(MorvaneState::lstFncOptn[1].join(QString()), QStringLiteral("13131202"));
}

TEST(MorvaneState, ResetGivesStartValuesAgain)
{
    auto s = std::make_unique<MorvaneState>();
    s->turnoutsOwned().TurnoutTable[7][0] = 3;
    s->linkOwned().bConnected = true;
    s->opBuff.takePanelSlot();
    s->queue.QueueNCECommand(QByteArray("\x01\x01\x80", 3));
    // Both Detected and Scanned are set on cab 3 before resetCabList, and only the first is
    // cleared.
    s->cabsOwned().CabList[3].setDetected(true);
    s->cabsOwned().CabList[3].setScanned(true);
    s->cabsOwned().resetCabList();
    EXPECT_FALSE(s->cabs().CabList[3].Detected());
    EXPECT_TRUE(s->cabs().CabList[3].Scanned()); // not carried by the packed copy
    // reset() then undoes each change made above: it restores the turnout table entry to 2048,
    // clears the connection flag, puts all eight panel slots back to D and empties the command
    // queue.
    s->reset();
    EXPECT_EQ(s->turnouts().TurnoutTable[7][0], 2048);
    EXPECT_FALSE(s->link().bConnected);
    EXPECT_EQ(s->opBuff.OperateSlots, QStringLiteral("DDDDDDDD"));
    EXPECT_TRUE(s->queue.bQueueEmpty());
}

// A reset (a new connection) clears what the program learnt, never what the user chose: the list's view and
// automatic load, tiled diagrams, the last cab and AIU allocated, the tutorial and automatic-load switches.
TEST(MorvaneState, ResetKeepsTheUsersChoices)
{
    auto s = std::make_unique<MorvaneState>();
    s->itemsOwned().iViewType = 1;
    s->itemsOwned().bAutoLoadList = true;
    s->itemsOwned().bItemListLoaded = true;
    s->mimicOwned().bMimicsTiled = true;
    s->mimicOwned().bMimicSetLoaded = true;
    s->itemsOwned().iLastCabAlloc = 9;
    s->consistsOwned().sCnstStatus[4] = u'A';
    s->aiuOwned().iLastAIUAlloc = 5;
    s->aiuOwned().bAIUAllocLoaded = true;
    s->mimicOwned().bAutoLoadMimics = true;
    s->aiuOwned().bAutoLoadAIU = true;
    s->startupOwned().bStartupDone = true;
    s->cveditorOwned().bCVsCopied = true;
    s->transfersOwned().iNumDetAIUs = 3;
    s->linkOwned().bAIUReportForced = true;

    // Every value set above differs from its start value, so each expectation below shows either a
    // kept choice or a restored start value.
    s->reset();

    EXPECT_EQ(s->items().iViewType, 1);
    EXPECT_TRUE(s->items().bAutoLoadList);
    EXPECT_TRUE(s->mimic().bMimicsTiled);
    EXPECT_EQ(s->items().iLastCabAlloc, 9);
    EXPECT_EQ(s->aiu().iLastAIUAlloc, 5);
    EXPECT_TRUE(s->mimic().bAutoLoadMimics);
    EXPECT_TRUE(s->aiu().bAutoLoadAIU);

    // These are learnt or session values and go back to their starts; for example, consist status
    // returns to 128 'N' characters after position 4 was set to 'A'.
    EXPECT_FALSE(s->items().bItemListLoaded);
    EXPECT_FALSE(s->mimic().bMimicSetLoaded);
    EXPECT_EQ(s->consists().sCnstStatus, QString(128, QLatin1Char('N')));
    EXPECT_FALSE(s->aiu().bAIUAllocLoaded);
    EXPECT_FALSE(s->startup().bStartupDone);
    EXPECT_FALSE(s->cveditor().bCVsCopied);
    EXPECT_EQ(s->transfers().iNumDetAIUs, 0);
    EXPECT_FALSE(s->link().bAIUReportForced);
}
