#include "ncedata/MacroRun.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QByteArray acc(int address, bool normal) { return macrorun::accessory(address, normal); }

using Kind = MacroRunCommand::Kind;

// The steps that go into the command queue.
std::vector<MacroRunCommand> queuedSteps(const MacroRunPlan &p)
{
    std::vector<MacroRunCommand> out;
    for (const MacroRunCommand &c : p.commands)
        if (c.kind != Kind::Show)
            out.push_back(c);
    return out;
}

std::vector<QByteArray> macroRunBytesOf(const MacroRunPlan &p)
{
    std::vector<QByteArray> out;
    for (const MacroRunCommand &c : queuedSteps(p))
        out.push_back(c.command);
    return out;
}

// The run in order as kind letters ('Q' queued as it is, 'A' accessory entry, 'S' shown only) and turnouts.
QString steps(const MacroRunPlan &p)
{
    QStringList out;
    for (const MacroRunCommand &c : p.commands) {
        const char k = c.kind == Kind::Queue ? 'Q' : c.kind == Kind::Accessory ? 'A' : 'S';
        out << (c.turnout ? QStringLiteral("%1%2%3").arg(QChar(k)).arg(c.turnout).arg(c.direction) : QString(QChar(k)));
    }
    return out.join(QLatin1Char(' '));
}

// Macro 5: 0001 N, link to 6; macro 6: 0002 R.
MacroState fiveAndSix()
{
    MacroState m;
    m.setEntry(5, 1, *macro::EncodeAccessory(1, true));
    m.setEntry(5, 2, *macro::EncodeLink(6));
    m.setEntry(6, 1, *macro::EncodeAccessory(2, false));
    m.rebuildLinkCache();
    m.SelectedMacroSet = 0;
    return m;
}

} // namespace

TEST(MacroRunCommands, Bytes)
{
    EXPECT_EQ(macrorun::executeMacro(5), QByteArray::fromHex("02019C05"));
    EXPECT_EQ(macrorun::accessory(2044, true), QByteArray::fromHex("0501AD07FC0300"));
    EXPECT_EQ(macrorun::accessory(1, false), QByteArray::fromHex("0501AD00010400"));
    EXPECT_EQ(macrorun::pause(), QByteArray::fromHex("FFFFFFFF"));
}

TEST(MacroRunSerial, StationOrEntryByEntry)
{
    MacroState m = fiveAndSix();
    MacroRunContext serial;
    m.MacroSetRead = 1;
    const MacroRunPlan station = macrorun::plan(m, {5, 6}, serial);
    EXPECT_EQ(macroRunBytesOf(station), (std::vector<QByteArray>{macrorun::executeMacro(5), macrorun::executeMacro(6)}));
    EXPECT_EQ(station.commands[1].row, 7);
    EXPECT_EQ(station.commands[1].column, 2);

    m.MacroSetRead = 0;
    const MacroRunPlan local = macrorun::plan(m, {5, 6}, serial);
    EXPECT_EQ(macroRunBytesOf(local), (std::vector<QByteArray>{acc(1, true), acc(2, false), acc(2, false)}));
    EXPECT_EQ(steps(local), QStringLiteral("A1N A2R A2R")) << "every entry sets its turnout as it is sent";
    EXPECT_EQ(local.commands[1].row, 7) << "sent from macro 6, entry 1";
    EXPECT_EQ(local.commands[1].column, 2);
}

// Each macro is decided by the marks of its own set, not of the set shown.
TEST(MacroRunSerial, UsesTheSetOfEachMacro)
{
    MacroState m = fiveAndSix();
    m.setEntry(70, 1, *macro::EncodeAccessory(9, true));
    m.MacroSetRead = 0b0010; // set 1 retrieved and unchanged, set 0 never read
    m.SelectedMacroSet = 1;
    const MacroRunPlan p = macrorun::plan(m, {5, 70}, MacroRunContext{});
    EXPECT_EQ(macroRunBytesOf(p), (std::vector<QByteArray>{acc(1, true), acc(2, false), macrorun::executeMacro(70)}));
}

TEST(MacroRunSerial, EditedButNotUpdatedAsksOnce)
{
    MacroState m = fiveAndSix();
    m.MacroSetRead = 1;
    m.markEdited(5);
    int asked = 0;
    MacroRunContext c;
    c.askEditedNotUpdated = [&](const QString &text) {
        ++asked;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Selected Macro Set retrieved from the NCE Power Pro  ")));
        return false;
    };
    const MacroRunPlan no = macrorun::plan(m, {5, 6}, c);
    EXPECT_TRUE(no.cancelled);
    EXPECT_TRUE(no.commands.empty());
    EXPECT_EQ(asked, 1);
    c.askEditedNotUpdated = [&](const QString &) { return ++asked > 0; };
    EXPECT_EQ(macrorun::plan(m, {5, 6}, c).commands.size(), 3u);
    EXPECT_EQ(asked, 2);
}

TEST(MacroRunLinks, LoopStopsTheRun)
{
    MacroState m = fiveAndSix();
    m.setEntry(6, 2, *macro::EncodeLink(5));
    m.rebuildLinkCache();
    const MacroRunPlan serial = macrorun::plan(m, {5}, MacroRunContext{});
    EXPECT_EQ(macroRunBytesOf(serial), (std::vector<QByteArray>{acc(1, true), acc(2, false)}));
    EXPECT_TRUE(serial.linkError.startsWith(QStringLiteral("Linked Macro 005 will be executed more than once    ")));
    EXPECT_TRUE(serial.linkError.contains(QStringLiteral("the end of Macro 006 when all preceding Macro   ")));

    MacroRunContext usb;
    usb.usb = true;
    const MacroRunPlan u = macrorun::plan(m, {5}, usb);
    EXPECT_FALSE(u.linkError.contains(QStringLiteral("the end of Macro")));
}

TEST(MacroRunUsb, StationCopyAfterRetrieveAndOffsetUpload)
{
    MacroState m;
    m.setEntry(3, 1, *macro::EncodeAccessory(1, true));
    m.setEntry(20, 1, *macro::EncodeAccessory(2, true));
    m.setEntry(23, 1, *macro::EncodeAccessory(4, false));
    m.rebuildLinkCache();
    m.MacroSetRead = 1;
    m.setStationFirst(0);
    MacroRunContext usb;
    usb.usb = true;
    usb.usbMemAccess = true;

    const MacroRunPlan p = macrorun::plan(m, {3, 20}, usb);
    std::vector<QByteArray> expected{macrorun::executeMacro(3)};
    for (int i = 0; i < 4; ++i)
        expected.push_back(macrorun::pause());
    expected.push_back(acc(2, true));
    EXPECT_EQ(macroRunBytesOf(p), expected);
    // The turnout the station's macro sets is shown before its command goes; macro 20's entry is sent.
    EXPECT_EQ(steps(p), QStringLiteral("S1N Q Q Q Q Q A2N"));

    // After an upload from macro 020 the station's macro 3 is table macro 23; table macro 3 is not on it.
    m.setStationFirst(20);
    const MacroRunPlan offset = macrorun::plan(m, {3, 23}, usb);
    expected = {acc(1, true), macrorun::executeMacro(3)};
    for (int i = 0; i < 4; ++i)
        expected.push_back(macrorun::pause());
    EXPECT_EQ(macroRunBytesOf(offset), expected);
    EXPECT_EQ(steps(offset), QStringLiteral("A1N S4R Q Q Q Q Q")) << "in the order of the run";
    EXPECT_EQ(queuedSteps(offset)[1].row, 24) << "the grid marks the table's macro";

    // An edit inside the uploaded range: the station's copy is no longer trusted.
    m.markEdited(23);
    EXPECT_EQ(m.stationMacro(23), -1);
}

TEST(MacroRunUsb, DisplayWalkEndsOnACycle)
{
    MacroState m;
    m.setEntry(1, 1, *macro::EncodeAccessory(5, true));
    m.setEntry(1, 2, *macro::EncodeLink(2));
    m.setEntry(2, 1, *macro::EncodeAccessory(6, false));
    m.setEntry(2, 2, *macro::EncodeLink(1));
    m.rebuildLinkCache();
    m.MacroSetRead = 1;
    m.setStationFirst(0);
    MacroRunContext usb;
    usb.usb = usb.usbMemAccess = true;
    const MacroRunPlan p = macrorun::plan(m, {1}, usb);
    EXPECT_EQ(steps(p), QStringLiteral("S5N S6R Q Q Q Q Q"));
    EXPECT_TRUE(p.linkError.isEmpty());
}

// A station found again may be another: no macro is run as the station's own any more, and the sets retrieved before
// stay noted until they are retrieved again or replaced from a file.
TEST(MacroRunAfterLoss, EntriesGoOutAndTheSetsReadAreNoted)
{
    MacroState m = fiveAndSix();
    m.retrieved(0);
    m.retrieved(2);
    m.setStationFirst(0);
    ASSERT_EQ(macroRunBytesOf(macrorun::plan(m, {5}, MacroRunContext{})),
              (std::vector<QByteArray>{macrorun::executeMacro(5)}));

    m.connectionLost();
    EXPECT_EQ(macroRunBytesOf(macrorun::plan(m, {5, 6}, MacroRunContext{})),
              (std::vector<QByteArray>{acc(1, true), acc(2, false), acc(2, false)}));
    EXPECT_EQ(m.stationMacro(5), -1);
    EXPECT_EQ(m.readOnLostConnection(), 0b101);

    m.retrieved(0);
    EXPECT_EQ(m.readOnLostConnection(), 0b100);
    m.loaded(128, 191);
    EXPECT_EQ(m.readOnLostConnection(), 0);
}
