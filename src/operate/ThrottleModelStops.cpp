// The throttle's Stop and emergency stop, its own and the station's.
#include "operate/ThrottleModel.h"

#include "core/clsItem.h"
#include "operate/OperateHost.h"
#include "operate/ThrottleCommands.h"

namespace {

const QString kThisItem = QStringLiteral("Emergency Stop - This Item");
const QString kAllItems = QStringLiteral("Emergency Stop - All Items");

} // namespace

void ThrottleModel::stopSequence(bool keepDirection)
{
    clsItem *it = item();
    if (!it)
        return;
    m_stopBusy = true;
    it->setSpeed(0);
    if (!keepDirection)
        it->setForward(true);
    restDial();
    m_speedActive = false;
    sendSpeed(false);
    for (int i = 0; i <= 8; ++i) {
        if (i >= 1)
            m_codes[std::size_t(i - 1)] &= std::uint8_t(~kOnMark);
        if (m_tags[std::size_t(i)] == FnTag::LatchUp)
            m_tags[std::size_t(i)] = FnTag::LatchDn;
    }
    // The panel's own record of what is on goes with the buttons, so that the next press starts from off.
    m_headlightOn = false;
    m_states = 0;
    it->setHeadlight(false);
    it->setFunctionsLow(0);
    sendGroup(1, true);
    it->setFunctionsHigh(0);
    sendGroup(2, true);
    m_functionsActive = false;
    m_commandsActive = false;
    endEmStopMarks();
    if (m_outbox && m_outbox->idle())
        m_stopBusy = false;
}

void ThrottleModel::stopButton()
{
    if (!m_session || m_stopBusy)
        return;
    if (m_itemStopped) {
        emit closeRequested();
        return;
    }
    stopSequence(false);
    m_itemStopped = true;
    emit changed();
}

void ThrottleModel::emergencyButton()
{
    if (!m_session)
        return;
    if (m_outbox)
        m_outbox->dropAll();
    if (m_emStop) {
        m_host.initiateEmStop();
    } else if (clsItem *it = item()) {
        restDial();
        m_speedActive = false;
        it->setSpeed(ThrottleCommands::kEmergencyStop);
        it->setForward(true);
        sendSpeed(false);
        m_emStopTooltip = kAllItems;
    }
    restDial();
    m_speedActive = false;
    m_commandsActive = false;
    m_itemStopped = false;
    m_emStop = true;
    emit changed();
}

void ThrottleModel::externalEmStop()
{
    if (m_outbox)
        m_outbox->dropAll();
    restDial();
    m_speedActive = false;
    // The station has stopped every locomotive: the item and the list show it at rest, as the dial does.
    if (clsItem *it = item())
        it->setSpeed(0);
    m_speedOnTrack = speedShown();
    showSpeedCell();
    m_commandsActive = false;
    m_itemStopped = false;
    m_emStop = true;
    m_emStopTooltip = kAllItems;
    emit changed();
}

void ThrottleModel::clearEmStop()
{
    endEmStopMarks();
    emit changed();
}

void ThrottleModel::endEmStopMarks()
{
    m_emStop = false;
    m_emStopTooltip = kThisItem;
}
