/*
 * Turns the setup area read from the station into the values the window shows, and turns edited
 * values back into command strings that write only the changed groups. storedValues decodes a
 * SetupArea. planTransfer compares the edited values with that same area, sets the flags that
 * depend on the comparison, and hands over to planUsb (pointer, then byte writes) or planPowerPro
 * (multi-byte writes at fixed addresses). A Groups recorder brackets each group's commands so that
 * the plan knows which controls to mark and can name every command. The baud rate adds no command;
 * it comes back as a code for baudRateCommands.
 */
#include "ncedata/StationSetup.h"

#include "nce/CommandString.h"
#include "nce/Protocol.h"

#include <QHash>

#include <optional>

namespace stationsetup {

using namespace nce::setup;

namespace {

constexpr std::uint8_t kOneReply = nce::kOneByteReplyTag0;
constexpr std::uint8_t kNoReply = 0x00;

// hi and lo split an address into its two bytes, so 0xDC25 gives 0xDC and 0x25; u8 keeps only the
// low byte of any value.
std::uint8_t op(nce::Op o) { return nce::byte(o); }
std::uint8_t hi(int address) { return static_cast<std::uint8_t>((address >> 8) & 0xFF); }
std::uint8_t lo(int address) { return static_cast<std::uint8_t>(address & 0xFF); }
std::uint8_t u8(int v) { return static_cast<std::uint8_t>(v & 0xFF); }

// A flag byte read as set when not zero; a check box differs when its state and the byte disagree.
bool differs(bool checked, int stored) { return checked != (stored != 0); }

// A command string of the given NCE bytes (one reply byte expected).
QByteArray cmd(std::initializer_list<std::uint8_t> bytes) { return nce::commandString(kOneReply, bytes); }

// Records which commands write which group of settings: each group opens before its commands and takes the
// marks of the controls it writes.
class Groups
{
public:
    explicit Groups(TransferPlan &plan) : m_plan(plan) {}
    ~Groups() { close(); }
    Groups(const Groups &) = delete;
    Groups &operator=(const Groups &) = delete;

    // Closing the previous group first means each open both ends one group and starts the next,
    // whose first command is the current end of the plan.
    void open(const QString &name)
    {
        close();
        m_open = TransferGroup{int(m_plan.commands.size()), 0, {}, name, {}};
    }
    // The writes from here on set the setting so named, within the open group.
    void part(const QString &name)
    {
        // Parts are recorded only inside an open group, and their start indices grow with the
        // commands, so they stay in order for planTransfer's naming.
        if (m_open)
            m_open->parts.emplace_back(int(m_plan.commands.size()), name);
    }
    void mark(std::initializer_list<Mark> marks)
    {
        for (Mark m : marks) {
            // Marks go into the plan even with no group open, and also into the open group so the
            // window can mark them once that group's commands were taken.
            m_plan.marks.insert(m);
            if (m_open)
                m_open->marks.insert(m);
        }
    }
    void close()
    {
        if (!m_open)
            return;
        // A group that wrote nothing is dropped, so a section whose condition fails leaves no
        // group in the plan.
        m_open->count = int(m_plan.commands.size()) - m_open->first;
        if (m_open->count > 0)
            m_plan.groups.push_back(*m_open);
        m_open.reset();
    }

private:
    TransferPlan &m_plan;
    std::optional<TransferGroup> m_open;
};

const QString kClockGroup = QStringLiteral("System Clock");
const QString kPacketsGroup = QStringLiteral("Number of Packets");
const QString kCabsGroup = QStringLiteral("Highest Cab Enabled");
const QString kMomentumGroup = QStringLiteral("Momentum");
const QString kDecelGroup = QStringLiteral("Momentum Deceleration");
const QString kOptionsGroup = QStringLiteral("Miscellaneous Options");
const QString kClockStop = QStringLiteral("Clock Stopped");
const QString kClockTime = QStringLiteral("Time");
const QString kClockMode = QStringLiteral("12 / 24 Hour Mode");
const QString kClockRatio = QStringLiteral("Ratio");
const QString kClockStart = QStringLiteral("Clock Started");

// The USB systems write through the memory pointer: one pointer command, then one byte each.
struct PointerWriter {
    QList<QByteArray> &out;
    void pointer(int address) { out << cmd({op(nce::Op::SetMemPointer), hi(address), lo(address)}); }
    void write(int v) { out << cmd({op(nce::Op::WriteMemAtPointer), u8(v)}); }
};

// On the USB layouts each write is a pointer command followed by single-byte writes to consecutive
// addresses, so the order of writes after a pointer follows the station's memory order.
void planUsb(const SetupArea &area, const SetupValues &v, ChangeFlags &f, TransferPlan &plan)
{
    const Layout l = area.layout();
    auto at = [&](Setting s) { return address(l, s); };
    PointerWriter w{plan.commands};
    Groups g(plan);

    // The run flag is set when the edited run state disagrees with the stored stop byte: running
    // with a nonzero byte, or stopped with a zero one.
    if (v.clockRun == (area.value(Setting::ClockStopped) != 0))
        f.bChngCkRun = true;
    if (v.hour24 != (area.value(Setting::HourMode) != 0))
        f.bChngTime = true;
    g.open(kClockGroup);
    // Any clock change stops the clock first and, if the edited state is running, starts it again
    // last; ClockRun is marked whenever this section writes.
    if (f.bChngRatio || f.bChngTime || f.bChngCkRun) {
        g.part(kClockStop);
        w.pointer(at(Setting::ClockStopped));
        w.write(1);
        if (f.bChngTime) {
            const StoredHour h = storedHour(v.hour, v.hour24);
            g.part(kClockTime);
            w.pointer(at(Setting::ClockMinute));
            // Minute, hour and AM/PM go out after one pointer, to the minute address and the two
            // after it.
            w.write(v.minute);
            w.write(h.hour);
            g.mark({Mark::ClockMinute, Mark::ClockHour});
            w.write(h.amPm);
            g.part(kClockMode);
            w.pointer(at(Setting::HourMode));
            w.write(v.hour24 ? 1 : 0);
            g.mark({Mark::HourMode});
        }
        if (f.bChngRatio) {
            g.part(kClockRatio);
            w.pointer(at(Setting::ClockRatio));
            w.write(ratioByte(l, v.ratio));
            g.mark({Mark::ClockRatio});
        }
        if (v.clockRun) {
            g.part(kClockStart);
            w.pointer(at(Setting::ClockStopped));
            w.write(0);
        }
        g.mark({Mark::ClockRun});
    }
    g.open(kPacketsGroup);
    if (f.bChngPkts) {
        // Program, temporary, accessory and stop are written in memory order after one pointer;
        // horn off sits at its own address and needs a second pointer.
        g.part(QStringLiteral("Program, Temporary, Accessory, Stop"));
        w.pointer(at(Setting::ProgramPackets));
        w.write(v.packets[4]);
        w.write(v.packets[1]);
        w.write(v.packets[2]);
        w.write(v.packets[0]);
        g.part(QStringLiteral("Horn Off"));
        w.pointer(at(Setting::HornOffPackets));
        w.write(v.packets[3]);
        g.mark({Mark::Packets});
    }
    g.open(kMomentumGroup);
    const int consist = area.value(Setting::ConsistMomentum);
    // The write happens when the check box disagrees with a stored 0 or 1, or when the momentum
    // flag is set; the multiplier follows at the next address, so the two always go together.
    if ((!v.consistMomentum && consist == 1) || (v.consistMomentum && consist == 0) || f.bChngMmtm) {
        w.pointer(at(Setting::ConsistMomentum));
        w.write(v.consistMomentum ? 1 : 0);
        w.write(v.multiplier);
        g.mark({Mark::ConsistMomentum, Mark::Multiplier});
    }
    g.open(kDecelGroup);
    const int decel = area.value(Setting::MomentumDecel);
    if ((!v.decelFull && decel == 1) || (v.decelFull && decel == 0)) {
        w.pointer(at(Setting::MomentumDecel));
        w.write(v.decelFull ? 1 : 0);
        g.mark({Mark::Decel});
    }
    if (differs(v.misc[0], area.value(Setting::Misc0)) || differs(v.misc[1], area.value(Setting::Misc1)))
        f.bChngOpts = true;
    g.open(kOptionsGroup);
    if (f.bChngOpts) {
        w.pointer(at(Setting::Misc1));
        w.write(v.misc[1] ? 1 : 0);
        // Misc1 is at the pointer and Misc0 at the next address; Misc0 is stored as 2 when set.
        w.write(v.misc[0] ? 2 : 0);
        g.mark({Mark::Misc0, Mark::Misc1});
    }
    // Clearing the flag here means the single options below go by their own comparison and set no
    // flag. Each reopens the options group, and planTransfer numbers their same-named commands
    // apart.
    f.bChngOpts = false;
    g.open(kOptionsGroup);
    // Misc2 is written only on the PowerCab layout, and Misc5 on every USB layout except DccTwin.
    if (l == Layout::PowerCab && differs(v.misc[2], area.value(Setting::Misc2))) {
        w.pointer(at(Setting::Misc2));
        w.write(v.misc[2] ? 2 : 0);
        g.mark({Mark::Misc2});
    }
    g.open(kOptionsGroup);
    if (l != Layout::DccTwin && differs(v.misc[5], area.value(Setting::Misc5))) {
        w.pointer(at(Setting::Misc5));
        w.write(v.misc[5] ? 1 : 0);
        g.mark({Mark::Misc5});
    }
}

// The PowerPro takes direct writes of one, two, four or eight bytes at fixed addresses, plus its
// own stop-clock and start-clock commands.
void planPowerPro(const SetupArea &area, const SetupValues &v, ChangeFlags &f, TransferPlan &plan)
{
    QList<QByteArray> &out = plan.commands;
    auto write1 = [&](int a, int b) { out << cmd({op(nce::Op::WriteMem1), hi(a), lo(a), u8(b)}); };
    Groups g(plan);

    if (v.clockRun == (area.value(Setting::ClockStopped) != 0))
        f.bChngCkRun = true;
    if (v.hour24 != (area.value(Setting::HourMode) != 0))
        f.bChngTime = true;
    g.open(kClockGroup);
    if (f.bChngRatio || f.bChngTime || f.bChngCkRun) {
        g.part(kClockStop);
        out << cmd({op(nce::Op::StopClock)});
        if (f.bChngTime) {
            const StoredHour h = storedHour(v.hour, v.hour24);
            g.part(kClockMode);
            write1(0xDC06, v.hour24 ? 1 : 0);
            g.mark({Mark::HourMode});
            g.part(kClockTime);
            write1(0xDC05, h.amPm);
            // A single two-byte write at 0xDC03 sends the minute and then the hour.
            out << cmd({op(nce::Op::WriteMem2), 0xDC, 0x03, u8(v.minute), h.hour});
            g.mark({Mark::ClockHour, Mark::ClockMinute});
        }
        if (f.bChngRatio) {
            g.part(kClockRatio);
            write1(0xDC00, ratioByte(Layout::PowerPro, v.ratio));
            g.mark({Mark::ClockRatio});
        }
        // ClockRun is marked for any clock change; the start command follows only when the edited
        // state is running.
        g.mark({Mark::ClockRun});
        g.part(kClockStart);
        if (v.clockRun)
            out << cmd({op(nce::Op::StartClock)});
    }
    g.open(kPacketsGroup);
    if (f.bChngPkts) {
        g.part(QStringLiteral("Program"));
        write1(0xDC07, v.packets[4]);
        g.part(QStringLiteral("Temporary, Accessory, Stop, Horn Off"));
        // Four bytes from 0xDC08 carry temporary, accessory, stop and horn off; the program count
        // has just gone to 0xDC07.
        out << cmd({op(nce::Op::WriteMem4), 0xDC, 0x08, u8(v.packets[1]), u8(v.packets[2]), u8(v.packets[0]),
                    u8(v.packets[3])});
        g.mark({Mark::Packets});
    }
    g.open(kCabsGroup);
    if (f.bChngCabs) {
        write1(0xDC11, v.cabs[8]);
        // The eight-byte write is built by hand because its bytes come from iterating
        // kHighestCabRun; cabs[8] goes before it at 0xDC11 and cabs[9] after it at 0xDC25.
        QByteArray run;
        run += static_cast<char>(op(nce::Op::WriteMem8));
        run += static_cast<char>(0xDC);
        run += static_cast<char>(0x19);
        for (int k : kHighestCabRun)
            run += static_cast<char>(u8(v.cabs[std::size_t(k)]));
        out << nce::commandString(kOneReply, run);
        write1(0xDC25, v.cabs[9]);
        g.mark({Mark::Cabs});
    }
    g.open(kMomentumGroup);
    const int consist = area.value(Setting::ConsistMomentum);
    if ((!v.consistMomentum && consist == 1) || (v.consistMomentum && consist == 0) || f.bChngMmtm) {
        out << cmd({op(nce::Op::WriteMem2), 0xDC, 0x22, u8(v.consistMomentum ? 1 : 0), u8(v.multiplier)});
        g.mark({Mark::ConsistMomentum, Mark::Multiplier});
    }
    g.open(kDecelGroup);
    const int decel = area.value(Setting::MomentumDecel);
    if ((!v.decelFull && decel == 1) || (v.decelFull && decel == 0)) {
        write1(0xDC24, v.decelFull ? 1 : 0);
        g.mark({Mark::Decel});
    }
    if (differs(v.misc[0], area.value(Setting::Misc0)) || differs(v.misc[1], area.value(Setting::Misc1)))
        f.bChngOpts = true;
    g.open(kOptionsGroup);
    if (f.bChngOpts) {
        out << cmd({op(nce::Op::WriteMem2), 0xDC, 0x0F, u8(v.misc[0] ? 1 : 0), u8(v.misc[1] ? 1 : 0)});
        g.mark({Mark::Misc0, Mark::Misc1});
    }
    f.bChngOpts = false;
    // The second options write covers Misc2 to Misc5 in one command, so a change in any of them
    // rewrites all four.
    for (int k = 2; k < 6; ++k)
        if (differs(v.misc[k], area.value(miscSetting(k))))
            f.bChngOpts = true;
    g.open(kOptionsGroup);
    if (f.bChngOpts) {
        out << cmd({op(nce::Op::WriteMem4), 0xDC, 0x13, u8(v.misc[2]), u8(v.misc[3]), u8(v.misc[4]), u8(v.misc[5])});
        g.mark({Mark::Misc2, Mark::Misc3, Mark::Misc4, Mark::Misc5});
    }
    // Ends the last options group before the baud decision, which adds no command to the plan.
    g.close();
    f.bChngBaud = false;
    const int stored = area.value(Setting::BaudRate);
    // Only the three rate options have a code. A stored code that already matches, or no rate
    // chosen (-1), leaves newBaudCode empty and the baud flag false.
    if (v.baud >= 0 && v.baud < 3 && stored != kBaudCodes[std::size_t(v.baud)]) {
        plan.newBaudCode = kBaudCodes[std::size_t(v.baud)];
        f.bChngBaud = true;
    }
}

} // namespace

// The hex is upper-cased on entry, so sNCECmndStatus always returns upper case.
SetupArea::SetupArea(Layout layout, const QString &statusHex) : m_layout(layout), m_hex(statusHex.toUpper()) {}

int SetupArea::byteAt(int address) const
{
    // Each byte is two hex characters counted from the layout's first address, so the byte at
    // first + 3 comes from characters 6 and 7. An address before the range, one past what was
    // read, or unreadable hex gives 0.
    const int k = address - range(m_layout).first;
    if (k < 0 || 2 * k + 2 > m_hex.size())
        return 0;
    bool ok = false;
    const int v = m_hex.mid(2 * k, 2).toInt(&ok, 16);
    return ok ? v : 0;
}

int SetupArea::value(Setting s) const
{
    const int a = address(m_layout, s);
    // A negative address means the layout has no such setting, which is reported as -1 rather than
    // 0.
    return a < 0 ? -1 : byteAt(a);
}

SetupValues storedValues(const SetupArea &area, const QString &linkRate)
{
    const Layout l = area.layout();
    SetupValues v;
    // A byte counts as set only when positive, so a setting missing from the layout (-1) reads as
    // unset.
    auto flag = [&](Setting s) { return area.value(s) > 0; };
    v.ratio = ratioOf(l, u8(area.value(Setting::ClockRatio)));
    v.minute = area.value(Setting::ClockMinute);
    v.hour24 = flag(Setting::HourMode);
    v.hour = shownHour(u8(area.value(Setting::ClockHour)), u8(area.value(Setting::AmPm)), v.hour24);
    v.clockRun = !flag(Setting::ClockStopped);
    for (std::size_t k = 0; k < kPacketSettings.size(); ++k)
        v.packets[k] = area.value(kPacketSettings[k]);
    // Cab bytes are read by raw address and only on the PowerPro; on the USB layouts cabs stays
    // all zero.
    if (l == Layout::PowerPro)
        for (std::size_t k = 0; k < kHighestCab.size(); ++k)
            v.cabs[k] = area.byteAt(kHighestCab[k]);
    v.consistMomentum = flag(Setting::ConsistMomentum);
    v.multiplier = area.value(Setting::MomentumMultiplier);
    v.decelFull = flag(Setting::MomentumDecel);
    for (int k = 0; k < kMiscOptions; ++k)
        v.misc[std::size_t(k)] = flag(miscSetting(k));
    if (l == Layout::PowerPro)
        v.baud = baudOption(area.value(Setting::BaudRate));
    else
        v.baud = linkRate == QLatin1String("9600")    ? 0
                 : linkRate == QLatin1String("19200") ? 1
                 : linkRate == QLatin1String("38400") ? 2
                                                      : -1;
    return v;
}

TransferPlan planTransfer(const SetupArea &area, const SetupValues &edited, ChangeFlags &flags)
{
    TransferPlan plan;
    if (area.layout() == Layout::PowerPro)
        planPowerPro(area, edited, flags, plan);
    else
        planUsb(area, edited, flags, plan);
    // Each write by its group and setting; writes that would still share a name are told apart by their order.
    for (const TransferGroup &g : plan.groups) {
        // Each command in a group takes the group name plus the last part that began at or before
        // it, and commands before a group's first part get the bare group name. For example, a
        // running clock whose ratio alone changed names its first pointer and write "System Clock
        // - Clock Stopped".
        for (int i = g.first; i < g.first + g.count; ++i) {
            QString name = g.name;
            for (const auto &[from, part] : g.parts)
                if (from <= i)
                    name = g.name + QStringLiteral(" - ") + part;
            // Padding keeps names[i] aligned with commands[i] should a command fall outside every
            // group; the loop below fills any tail the same way.
            while (plan.names.size() < i)
                plan.names << QString();
            plan.names << name;
        }
    }
    while (plan.names.size() < plan.commands.size())
        plan.names << QString();
    QHash<QString, int> total, seen;
    for (const QString &n : std::as_const(plan.names))
        ++total[n];
    for (QString &n : plan.names)
        if (total.value(n) > 1)
            n += QStringLiteral(" (write %1 of %2)").arg(++seen[n]).arg(total.value(n));
    return plan;
}

QList<QByteArray> baudRateCommands(std::uint8_t code)
{
    // The rate byte goes to 0xDC21 first and expects one reply byte; the soft reset follows and
    // expects none.
    return {cmd({op(nce::Op::WriteMem1), 0xDC, 0x21, code}), softResetCommand()};
}

// Both resets are built with the no-reply tag.
QByteArray softResetCommand() { return nce::commandString(kNoReply, {op(nce::Op::SoftReset)}); }
QByteArray hardResetCommand() { return nce::commandString(kNoReply, {op(nce::Op::HardReset)}); }

} // namespace stationsetup
