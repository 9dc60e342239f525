// The command station's setup as the setup window holds it: the area as read (kept as the reference of what
// changed), the values its editors show, the change flags of each group, and the commands that write the
// changed groups back in the layout of the connected kind.
#pragma once

#include "nce/MemoryMap.h"
#include "nce/SetupArea.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace stationsetup {

using nce::setup::Layout;
using nce::setup::Setting;

// The area as read: two upper-case hex digits per byte from the layout's first address (sNCECmndStatus).
class SetupArea
{
public:
    SetupArea() = default;
    SetupArea(Layout layout, const QString &statusHex);

    Layout layout() const { return m_layout; }
    const QString &sNCECmndStatus() const { return m_hex; }
    // The byte at a station address (0 outside what was read).
    int byteAt(int address) const;
    // The byte of a setting, or -1 where the layout has none.
    int value(Setting s) const;

private:
    Layout m_layout = Layout::PowerPro;
    QString m_hex;
};

// What the window's editors show, decoded as the operator reads the settings.
struct SetupValues {
    int ratio = 1;
    int hour = 0;
    int minute = 0;
    bool hour24 = true;
    bool clockRun = true;
    std::array<int, 5> packets{}; // stop, temporary, accessory, horn off, program track
    std::array<int, 10> cabs{};   // highest cabs in the window's box order (PowerPro)
    bool consistMomentum = false;
    int multiplier = 0;
    bool decelFull = false;
    std::array<bool, 6> misc{};
    int baud = -1; // 0 9600, 1 19200, 2 38400, -1 none
};

// The values the area holds; on the USB systems the baud rate is the link's own ("9600", "19200", "38400").
SetupValues storedValues(const SetupArea &area, const QString &linkRate = {});

// One flag per group of settings, set when the group is to be written.
struct ChangeFlags {
    bool bChngCkRun = false;
    bool bChngRatio = false;
    bool bChngTime = false;
    bool bChngPkts = false;
    bool bChngCabs = false;
    bool bChngMmtm = false;
    bool bChngOpts = false;
    bool bChngBaud = false;
    // The window's opening and Cancel clear the first seven; the baud flag is decided afresh by each transfer.
    void clearEdits() { bChngCkRun = bChngRatio = bChngTime = bChngPkts = bChngCabs = bChngMmtm = bChngOpts = false; }
};

// The controls a transfer marks as written.
enum class Mark {
    ClockRatio,
    ClockHour,
    ClockMinute,
    HourMode,
    ClockRun,
    Packets,
    Cabs,
    ConsistMomentum,
    Multiplier,
    Decel,
    Misc0,
    Misc1,
    Misc2,
    Misc3,
    Misc4,
    Misc5,
    BaudRate,
};

// Commands of a plan that write one group of settings, and the controls it marks once they were all taken.
struct TransferGroup {
    int first = 0; // its first command in the plan's commands
    int count = 0;
    std::set<Mark> marks;
    QString name; // as the window names the group
    // Where the group's writes of one setting begin (a command of the plan) and that setting's name.
    std::vector<std::pair<int, QString>> parts;
};

struct TransferPlan {
    // Command strings in sending order: straight to the server on the PowerPro, through the command queue on
    // the USB systems.
    QList<QByteArray> commands;
    std::set<Mark> marks;
    // The commands by the group of settings they write, in sending order.
    std::vector<TransferGroup> groups;
    // Each command's name as the window names its write, one for every command and no two alike.
    QStringList names;
    // The PowerPro's new baud-rate code, when the chosen rate differs from the stored one.
    std::optional<std::uint8_t> newBaudCode;
};

// The commands that write every changed group, in the fixed order of the layout. Decides the flags that the
// transfer itself sets (run/stop, 12/24 mode, options, baud) into `flags`.
TransferPlan planTransfer(const SetupArea &area, const SetupValues &edited, ChangeFlags &flags);

// The PowerPro's new baud rate: its byte written, then the soft reset that makes the station use it.
QList<QByteArray> baudRateCommands(std::uint8_t code);

// The resets: soft (the state after power-on, setup kept) and hard (factory settings); no reply awaited.
QByteArray softResetCommand();
QByteArray hardResetCommand();

} // namespace stationsetup
