/*
 * Throws a turnout by address without the mimic panel. updateTurnoutState works out the address
 * and the direction, then calls record, which writes the commanded position into TurnoutTable and,
 * when that entry's fourth word is zero, into the state bit and the owning item's FunctionsLow bit
 * as well. It then notifies the owner's panel, queues the accessory command and hands its serial
 * to TurnoutThrows. When a throw never reaches the station, TurnoutThrows calls back into record,
 * so the tables, the item and its panel show the turnout back again.
 */
#include "operate/BasicTurnoutControl.h"

#include "core/MorvaneState.h"
#include "core/clsItem.h"
#include "core/state/TurnoutWrites.h"
#include "operate/AccessoryCommands.h"
#include "operate/OperateHost.h"
#include "items/TurnoutWord.h"

namespace {
// Turnout numbers from 3000 up name the same address offset by 3000, so turnout 3012 throws
// address 12.
constexpr int kLinkedBase = 3000;
} // namespace

BasicTurnoutControl::BasicTurnoutControl(MorvaneState &state, OperateHost &host, PanelNotifier notifyPanel)
    : m_state(state), m_host(host), m_notify(std::move(notifyPanel)),
      m_throws(state.queue, [this](int address, bool normal) {
          // A throw that never reached the station: the tables, the item and its panel show the turnout back.
          if (const auto owner = record(address, normal); owner && m_notify)
              m_notify(owner->first, owner->second);
      })
{
}

std::optional<std::pair<int, int>> BasicTurnoutControl::record(int address, bool normal)
{
    const auto &entry = m_state.turnouts().TurnoutTable[std::size_t(address)];
    TurnoutWrites turnouts(m_state);
    // entry[0] is read for the new word before setPosition writes it; only the CommandedNormal bit
    // changes and every other bit is kept.
    turnouts.setPosition(address,
                         normal ? quint16(entry[0] | TurnoutWord::CommandedNormal) : quint16(entry[0] & ~TurnoutWord::CommandedNormal));

    const int owner = entry[1];
    const int n = entry[0] & 7;
    // The sensed state bit and the owner item's FunctionsLow bit follow the throw only when the
    // entry's fourth word is zero; the commanded bit above is written in every case.
    if (entry[3] == 0) {
        turnouts.setStateBit(address, normal);
        if (owner > 0) {
            if (clsItem *it = m_host.item(owner - 1)) {
                const std::uint8_t f = it->FunctionsLow();
                it->setFunctionsLow(normal ? std::uint8_t(f | (1u << n)) : std::uint8_t(f & ~(1u << n)));
                m_host.markAccessoryStatusChanged();
            }
        }
    }
    // Owner numbers are 1-based, hence item(owner - 1). The panel button is 2n for Normal and 2n +
    // 1 for Reverse, so output 3 thrown Reverse answers button 7.
    if (owner > 0)
        return std::make_pair(owner, 2 * n + (normal ? 0 : 1));
    return std::nullopt;
}

QChar BasicTurnoutControl::updateTurnoutState(int turnout, QChar direction)
{
    // Cleared first, so lastCommandSerial reports 0 whenever no command gets queued (an invalid
    // address, or no command built for it).
    m_lastSerial = 0;
    const int address = turnout >= kLinkedBase ? turnout - kLinkedBase : turnout;
    if (!AccessoryCommands::isValidAddress(address))
        return direction == QLatin1Char('R') ? u'R' : u'N';
    const quint16 before = m_state.turnouts().TurnoutTable[std::size_t(address)][0];
    // 'F' flips the commanded bit of the word read before the throw; any character other than 'N'
    // or 'F' throws Reverse.
    bool normal = direction == QLatin1Char('N');
    if (direction == QLatin1Char('F'))
        normal = !(before & TurnoutWord::CommandedNormal);
    if (const auto owner = record(address, normal); owner && m_notify)
        m_notify(owner->first, owner->second);
    if (const auto cmd = AccessoryCommands::output(address, normal)) {
        m_lastSerial = m_state.queue.GenCmdPkt(*cmd, address, 0, 0).serial;
        // TurnoutThrows receives the commanded bit as it was before this throw, alongside the new
        // position.
        m_throws.thrown(m_lastSerial, address, normal, before & TurnoutWord::CommandedNormal);
    }
    return normal ? u'N' : u'R';
}
