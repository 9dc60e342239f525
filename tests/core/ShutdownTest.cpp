#include "core/ConfigVarsControl.h"
#include "core/MorvaneState.h"
#include "core/Shutdown.h"
#include "link/LinkCoreControl.h"
#include "platform/ScriptedMessages.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList steps; // hooks and questions, in the order they ran

struct Recorder : ScriptedMessages {
    Msg::Answer MsgBoxCentre(const QString &m, Msg::Style style, const QString &title) override
    {
        steps << QStringLiteral("? ") + title;
        return ScriptedMessages::MsgBoxCentre(m, style, title);
    }
};

struct FakeEditor : QObject, ConfigVarsControl {
    QString cap;
    bool changed;
    int commits = 0;
    FakeEditor(QString c, bool ch) : cap(std::move(c)), changed(ch) {}
    bool bCVsChanged() const override { return changed; }
    QString caption() const override { return cap; }
    void cmdUpdate_Click() override { ++commits; }
};

struct ShutdownFixture : ::testing::Test {
    std::unique_ptr<MorvaneState> state = std::make_unique<MorvaneState>();
    LinkCoreControl link{*state};
    Recorder messages;
    QList<bool> saveAsResults; // what each Save As answers, in turn (saved when the list runs out)
    bool minimised = false;
    bool macrosEdited = false;

    Shutdown::Hooks hooks()
    {
        Shutdown::Hooks h;
        const auto step = [](const char *name) { return [name] { steps << QLatin1String(name); }; };
        h.shutDownBegins = [this] { link.shutDownBegins(); };
        h.isMinimised = [this] { return minimised; };
        h.restoreNormal = step("restore");
        h.stopLinkTimer = step("stop link");
        h.unloadWindows = [](const QString &prefix) { steps << QStringLiteral("unload ") + prefix; };
        h.stopAllEvents = step("stop events");
        h.releaseServer = step("release server");
        h.saveAIUAllocation = [] {
            steps << QStringLiteral("save AIU");
            return true;
        };
        h.macrosEdited = [this] { return macrosEdited; };
        h.saveMacros = [] {
            steps << QStringLiteral("save macros");
            return true;
        };
        h.quitMacros = step("quit macros");
        h.saveMimicSet = [] {
            steps << QStringLiteral("save mimics");
            return true;
        };
        h.saveItemListAs = [this] {
            steps << QStringLiteral("save as");
            const bool saved = saveAsResults.isEmpty() ? true : saveAsResults.takeFirst();
            if (saved) // as the item list's Save As does
                state->itemsOwned().bListChanged = false;
            return saved;
        };
        h.closeItemList = step("close list");
        h.closeStatusLog = step("close log");
        h.saveWindowSettings = step("save settings");
        h.saveMRUList = step("save MRU");
        h.saveCommandNone = step("Command None");
        h.releaseInstance = step("release instance");
        h.endProcess = step("end");
        return h;
    }
    void SetUp() override { steps.clear(); }
};

TEST_F(ShutdownFixture, AnsweringNoToTheConfirmationChangesNothing)
{
    Shutdown exit(*state, state->windows, messages, hooks());
    messages.answer(Msg::No);
    EXPECT_FALSE(exit.mnuFileExit_Click());
    EXPECT_FALSE(state->link().bShutDown);
    EXPECT_EQ(steps, QStringList{QStringLiteral("? Confirm Program Exit")});
    EXPECT_EQ(messages.asked().first().style, Msg::YesNo | Msg::Question);
}

TEST_F(ShutdownFixture, ItemsUnderConsoleControlAreAskedAboutOnlyWhileConnected)
{
    state->iOperateCount = 1;
    Shutdown exit(*state, state->windows, messages, hooks());
    messages.answer(Msg::No);
    exit.mnuFileExit_Click();
    EXPECT_EQ(steps, QStringList{QStringLiteral("? Confirm Program Exit")});

    steps.clear();
    state->linkOwned().bConnected = true;
    messages.answer(Msg::Cancel);
    EXPECT_FALSE(exit.mnuFileExit_Click());
    EXPECT_EQ(steps, QStringList{QStringLiteral("? Items Under Console Control")});
    EXPECT_EQ(messages.asked().last().style, Msg::OKCancel | Msg::Exclamation);
}

TEST_F(ShutdownFixture, EverySaveOfferInItsOrder)
{
    FakeEditor a(QStringLiteral("Item #1 - Addr 003 - Configuration Variables"), true);
    FakeEditor b(QStringLiteral("Item #4 - Configuration Variables"), true);
    FakeEditor c(QStringLiteral("Item #5 - Configuration Variables"), false);
    state->windows.add(&a, QStringLiteral("ConfigVarsL1"));
    state->windows.add(&b, QStringLiteral("ConfigVarsL4"));
    state->windows.add(&c, QStringLiteral("ConfigVarsL5"));
    state->aiuOwned().bAIUAllocChanged = true;
    macrosEdited = true;
    state->mimicOwned().bMimicSetChanged = true;
    state->itemsOwned().bAcsyStatusChanged = true;
    state->itemsOwned().bListChanged = true;
    state->itemsOwned().bItemListLoaded = true;
    minimised = true;
    for (Msg::Answer answer : {Msg::Yes, Msg::Yes, Msg::No, Msg::Yes, Msg::No, Msg::Yes, Msg::Yes})
        messages.answer(answer);

    Shutdown exit(*state, state->windows, messages, hooks());
    EXPECT_TRUE(exit.mnuFileExit_Click());

    const QStringList expected = {
        QStringLiteral("? Confirm Program Exit"), QStringLiteral("restore"), QStringLiteral("stop link"),
        QStringLiteral("unload Operate"), QStringLiteral("stop events"), QStringLiteral("release server"),
        QStringLiteral("? Unsaved Edits - Item #1 - Addr 003"), QStringLiteral("? Unsaved Edits - Item #4"),
        QStringLiteral("unload ConfigVars"), QStringLiteral("? Allocation Settings Changed"),
        QStringLiteral("save AIU"), QStringLiteral("unload AIUAllocView"), QStringLiteral("? Save Macro Changes ?"),
        QStringLiteral("quit macros"), QStringLiteral("? Mimic Set Changed"), QStringLiteral("save mimics"),
        QStringLiteral("unload Mimic"), QStringLiteral("? Accessory Status Changed"), QStringLiteral("save as"),
        // Saving for the accessory states saved the list: it is not asked about again.
        QStringLiteral("close list"), QStringLiteral("close log"), QStringLiteral("save settings"),
        QStringLiteral("save MRU"), QStringLiteral("Command None"), QStringLiteral("release instance"),
        QStringLiteral("end")};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(a.commits, 1);
    EXPECT_EQ(b.commits, 0);
    EXPECT_TRUE(state->link().bShutDown);
}

TEST_F(ShutdownFixture, ACancelledOrFailedSaveAsKeepsTheChangeAndAsksAgain)
{
    state->itemsOwned().bListChanged = true;
    saveAsResults = {false, false, true}; // cancelled, failed, then written
    for (Msg::Answer answer : {Msg::Yes, Msg::Yes, Msg::Yes, Msg::Yes})
        messages.answer(answer);
    Shutdown exit(*state, state->windows, messages, hooks());
    EXPECT_TRUE(exit.mnuFileExit_Click());
    EXPECT_EQ(steps.count(QStringLiteral("? Item List Changed")), 3);
    EXPECT_EQ(steps.count(QStringLiteral("save as")), 3);
    EXPECT_FALSE(state->items().bListChanged);
    EXPECT_EQ(steps.last(), QStringLiteral("end"));
}

TEST_F(ShutdownFixture, DecliningAfterAFailedSaveEndsWithTheChangeStillMarked)
{
    state->itemsOwned().bListChanged = true;
    saveAsResults = {false};
    for (Msg::Answer answer : {Msg::Yes, Msg::Yes, Msg::No})
        messages.answer(answer);
    Shutdown exit(*state, state->windows, messages, hooks());
    EXPECT_TRUE(exit.mnuFileExit_Click());
    EXPECT_EQ(steps.count(QStringLiteral("? Item List Changed")), 2);
    EXPECT_TRUE(state->items().bListChanged);
}

} // namespace
