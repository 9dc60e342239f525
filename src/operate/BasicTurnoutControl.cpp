#include "operate/BasicTurnoutControl.h"

#include "core/MorvaneState.h"
#include "core/clsItem.h"
#include "core/state/TurnoutWrites.h"
#include "operate/AccessoryCommands.h"
#include "operate/OperateHost.h"
#include "items/TurnoutWord.h"

namespace {
constexpr int kLinkedBase = 3000;
} // namespace

BasicTurnoutControl::BasicTurnoutControl(MorvaneState &state, OperateHost &host, PanelNotifier notifyPanel)
    : m_state(state), m_host(host), m_notify(std::move(notifyPanel))
{
}

QChar BasicTurnoutControl::updateTurnoutState(int turnout, QChar direction)
{
    const int address = turnout >= kLinkedBase ? turnout - kLinkedBase : turnout;
    if (!AccessoryCommands::isValidAddress(address))
        return direction == QLatin1Char('R') ? u'R' : u'N';
    const auto &entry = m_state.turnouts().TurnoutTable[std::size_t(address)];
    bool normal = direction == QLatin1Char('N');
    if (direction == QLatin1Char('F'))
        normal = !(entry[0] & TurnoutWord::CommandedNormal);
    TurnoutWrites turnouts(m_state);
    turnouts.setPosition(address,
                         normal ? quint16(entry[0] | TurnoutWord::CommandedNormal) : quint16(entry[0] & ~TurnoutWord::CommandedNormal));

    const int owner = entry[1];
    const int n = entry[0] & 7;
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
    if (const auto cmd = AccessoryCommands::output(address, normal))
        m_state.queue.GenCmdPkt(*cmd, address, 0, 0);
    if (owner > 0 && m_notify)
        m_notify(owner, 2 * n + (normal ? 0 : 1));
    return normal ? u'N' : u'R';
}
