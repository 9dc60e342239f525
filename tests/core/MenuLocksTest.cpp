/*
 * Drives MenuLocks against a fresh MorvaneState, a fake MainMenus and a fake server control, and
 * checks which menu entries, toolbar buttons and operate states each lock call writes. Each test
 * sets counters and flags on the state (open editors, operate count, panel slots, copy count, list
 * loaded, MRU top). It then calls SetOperateLock, SetDialogLock or EnableMainMenus and reads back
 * what reached the fakes. The fakes only record calls, so an entry absent from their hashes was
 * never written by the call under test.
 */
#include "core/MainMenus.h"
#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "core/ServerControl.h"

#include <QHash>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct FakeMenus : MainMenus {
    // A name never set reads as enabled through itemEnabled and buttonEnabled, but the tests read
    // the hashes directly, where QHash::value gives false for a missing name; contains() is used
    // where an untouched entry must be told apart from a disabled one.
    QHash<QString, bool> items, buttons;
    // Only the last range call is kept, which is enough because EnableMainMenus is expected to
    // switch buttons 1 to 27 in a single call.
    int rangeFirst = 0, rangeLast = 0;
    bool rangeEnabled = true;
    void setItemEnabled(const QString &n, bool e) override { items[n] = e; }
    bool itemEnabled(const QString &n) const override { return items.value(n, true); }
    void setItemVisible(const QString &, bool) override {}
    void setItemChecked(const QString &, bool) override {}
    void setItemCaption(const QString &, const QString &) override {}
    void setButtonEnabled(const QString &k, bool e) override { buttons[k] = e; }
    bool buttonEnabled(const QString &k) const override { return buttons.value(k, true); }
    void setButtonImage(const QString &, const QString &) override {}
    void setButtonRangeEnabled(int f, int l, bool e) override
    {
        rangeFirst = f;
        rangeLast = l;
        rangeEnabled = e;
    }
};

struct MenuLocksFakeServer : NullServerControl {
    QList<bool> operateStates;
    // States are appended in call order, so a test can check both that nothing was sent and what
    // the last value was.
    void setOperateState(bool l) override { operateStates << l; }
};

struct LockFixture : ::testing::Test {
    std::unique_ptr<MorvaneState> state = std::make_unique<MorvaneState>();
    FakeMenus menus;
    MenuLocksFakeServer server;
    // Declared last so that the state, menus and server are already constructed when they are
    // passed to it.
    MenuLocks locks{*state, menus, server};
};

// bItemListLoaded is left at its start value, and that guards all three calls: even with an
// operate count of 1, no entry is written, bMenusEnabled stays set and no operate state is sent.
TEST_F(LockFixture, WithoutAnItemListNothingIsTouched)
{
    state->iOperateCount = 1;
    locks.SetOperateLock();
    locks.SetDialogLock();
    locks.EnableMainMenus(false);
    EXPECT_TRUE(menus.items.isEmpty());
    EXPECT_TRUE(state->bMenusEnabled);
    EXPECT_TRUE(server.operateStates.isEmpty());
}

TEST_F(LockFixture, OperatePanelLocksAndTheLastCloseUnlocks)
{
    state->itemsOwned().bItemListLoaded = true;
    state->itemsOwned().iMRUTop = 1;
    // takePanelSlot returns 1 on a fresh buffer, which is why slot 1 is released below; with
    // iMRUTop at 1, MRU1 is locked while MRU2 is never written.
    state->opBuff.takePanelSlot();
    state->iOperateCount = 1;
    locks.SetOperateLock();
    EXPECT_EQ(server.operateStates, QList<bool>{true});
    EXPECT_FALSE(menus.items.value(QStringLiteral("mnuEdit")));
    EXPECT_FALSE(menus.items.value(QStringLiteral("mnuFileMRU1")));
    EXPECT_FALSE(menus.items.contains(QStringLiteral("mnuFileMRU2")));
    EXPECT_FALSE(menus.buttons.value(QStringLiteral("Empty")));

    state->opBuff.releasePanelSlot(1);
    state->iOperateCount = 0;
    state->itemsOwned().iCopyCount = 0;
    // Unlocking re-enables Edit and New and sends false, but Paste stays off because the copy
    // count is 0, and Empty is not turned back on.
    locks.SetOperateLock();
    EXPECT_EQ(server.operateStates.last(), false);
    EXPECT_TRUE(menus.items.value(QStringLiteral("mnuEdit")));
    EXPECT_TRUE(menus.buttons.value(QStringLiteral("New")));
    EXPECT_FALSE(menus.buttons.value(QStringLiteral("Paste")));
    EXPECT_FALSE(menus.buttons.value(QStringLiteral("Empty")));
    EXPECT_FALSE(menus.buttons.value(QStringLiteral("Undo"))); // left as it was by the lock
}

TEST_F(LockFixture, AnOpenEditorKeepsTheOperateLock)
{
    state->itemsOwned().bItemListLoaded = true;
    state->iOpenEditors = 1;
    locks.SetOperateLock();
    // An open editor alone, with no operate count, is enough for SetOperateLock to send true.
    EXPECT_EQ(server.operateStates, QList<bool>{true});
}

TEST_F(LockFixture, ABlockingDialogLocksAndPasteFollowsTheCopyBuffer)
{
    state->itemsOwned().bItemListLoaded = true;
    state->iOpenEditors = -1000;
    // The dialog lock turns Paste off without sending any operate state; once no editor is open,
    // Paste in both menu and toolbar follows the copy count, here 2.
    locks.SetDialogLock();
    EXPECT_FALSE(menus.items.value(QStringLiteral("mnuEditPaste")));
    EXPECT_FALSE(menus.items.contains(QStringLiteral("mnuEdit"))); // the menu itself is not touched
    EXPECT_TRUE(server.operateStates.isEmpty());
    state->iOpenEditors = 0;
    state->itemsOwned().iCopyCount = 2;
    locks.SetDialogLock();
    EXPECT_TRUE(menus.items.value(QStringLiteral("mnuEditPaste")));
    EXPECT_TRUE(menus.buttons.value(QStringLiteral("Paste")));
}

TEST_F(LockFixture, TheEditMenuComesBackWithTheLastEditorUnlessAPanelHoldsIt)
{
    // A scan ends while an editor is open: the operate lock takes the Edit menu.
    state->itemsOwned().bItemListLoaded = true;
    state->iOpenEditors = 1;
    locks.SetOperateLock();
    ASSERT_FALSE(menus.items.value(QStringLiteral("mnuEdit")));
    state->iOpenEditors = 0;
    locks.SetDialogLock();
    EXPECT_TRUE(menus.items.value(QStringLiteral("mnuEdit")));

    // In the second round a panel slot is taken while the editor's lock is held, so Edit stays off
    // after the editor closes because the operate lock still applies.
    state->iOpenEditors = 1;
    locks.SetOperateLock();
    state->opBuff.takePanelSlot();
    state->iOpenEditors = 0;
    locks.SetDialogLock();
    EXPECT_FALSE(menus.items.value(QStringLiteral("mnuEdit")));
}

// The list is closed under an open editor (the tutorial does so): the File entries the editor's lock took come back
// when the editor closes, those a list governs stay with the list; likewise under an operate panel.
TEST_F(LockFixture, ALockIsGivenBackAfterTheListClosedUnderIt)
{
    // The same scenario runs twice through a reference to whichever counter applies: once driving
    // the editor count through SetDialogLock, and once driving the operate count through
    // SetOperateLock. The hashes are cleared so each round starts untouched.
    for (const bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "operate panel" : "editor");
        menus.items.clear();
        menus.buttons.clear();
        state->itemsOwned().bItemListLoaded = true;
        state->itemsOwned().iMRUTop = 1;
        int &count = panel ? state->iOperateCount : state->iOpenEditors;
        count = 1;
        panel ? locks.SetOperateLock() : locks.SetDialogLock();
        ASSERT_FALSE(menus.items.value(QStringLiteral("mnuFileNew")));
        ASSERT_FALSE(menus.buttons.value(QStringLiteral("Open")));

        // The list closes (its own entries go off with it), then the window that held the lock.
        state->itemsOwned().bItemListLoaded = false;
        for (const char *name : {"mnuFileOpenMerge", "mnuFileClose"})
            menus.items[QLatin1String(name)] = false;
        count = 0;
        panel ? locks.SetOperateLock() : locks.SetDialogLock();
        // After the unlock, New, Open and the MRU entries up to iMRUTop 1 return, while Merge and
        // Close stay off because the list is no longer loaded.
        for (const char *name : {"mnuFileNew", "mnuFileOpen", "mnuFileMRU0", "mnuFileMRU1"})
            EXPECT_TRUE(menus.items.value(QLatin1String(name))) << name;
        for (const char *name : {"mnuFileOpenMerge", "mnuFileClose"})
            EXPECT_FALSE(menus.items.value(QLatin1String(name))) << name;
        EXPECT_TRUE(menus.buttons.value(QStringLiteral("New")));
        EXPECT_TRUE(menus.buttons.value(QStringLiteral("Open")));
        if (panel) {
            EXPECT_EQ(server.operateStates.last(), false);
        }
    }
}

// Disabling the main menus clears bMenusEnabled and disables mnuMimic but leaves mnuNCE unwritten,
// and it switches toolbar buttons 1 to 27 off in one range call.
TEST_F(LockFixture, EnableMainMenusSwitchesTheFirst27ToolbarEntries)
{
    state->itemsOwned().bItemListLoaded = true;
    locks.EnableMainMenus(false);
    EXPECT_FALSE(state->bMenusEnabled);
    EXPECT_FALSE(menus.items.value(QStringLiteral("mnuMimic")));
    EXPECT_FALSE(menus.items.contains(QStringLiteral("mnuNCE")));
    EXPECT_EQ(menus.rangeFirst, 1);
    EXPECT_EQ(menus.rangeLast, 27);
    EXPECT_FALSE(menus.rangeEnabled);
}

} // namespace
