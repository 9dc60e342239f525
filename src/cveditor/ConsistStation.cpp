#include "cveditor/ConsistStation.h"

#include "core/MorvaneState.h"
#include "core/state/ConsistRecords.h"
#include "platform/BoundedWait.h"
#include "platform/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

using namespace std::chrono_literals;

ConsistStation::ConsistStation(MorvaneState &state) : m_state(state), m_writes(state.queue) {}

bool ConsistStation::connected() const { return m_state.link().bConnected && !m_state.link().bShutDown; }

ConsistCommands::Connection ConsistStation::connection() const
{
    if (!m_state.link().bNCEUSB)
        return ConsistCommands::Connection::Serial;
    return m_state.link().bUSBMemAccess ? ConsistCommands::Connection::UsbWithMemory : ConsistCommands::Connection::Usb;
}

QString ConsistStation::consistStatus() const
{
    return m_state.consists().sCnstStatus.size() == 128 ? m_state.consists().sCnstStatus : QString(128, u'N');
}

void ConsistStation::storeTables(int consist, const ConsistCommands::Transfer &t)
{
    ConsistRecords::storeSent(m_state, consist, {t.lead, t.rear, t.mids});
}

bool ConsistStation::takeLink()
{
    WaitCursor cursor;
    m_linkHold = m_state.pollGate.waitForGrant(6s, [this] { return !m_state.link().bConnected; });
    return m_linkHold.held();
}

bool ConsistStation::queueCommands(const std::vector<QByteArray> &commands)
{
    if (m_state.queue.waiting() + int(commands.size()) > CommandQueue::Size)
        return false;
    for (const QByteArray &c : commands) {
        const QueueResult r = m_state.queue.QueueNCECommand(c);
        m_writes.follow(r, 0, QString());
        if (!r.queued)
            return false;
    }
    return true;
}

bool ConsistStation::waitQueueEmpty(std::chrono::milliseconds perCommand)
{
    WaitCursor cursor;
    const auto limit = perCommand * std::max(1, m_state.queue.waiting());
    const bool answered =
        BoundedWait::until([this] { return !m_writes.waiting(); }, limit,
                           [this] { return !m_state.link().bConnected; }) == BoundedWait::Outcome::Done;
    const bool lost = !m_writes.takeLost().empty();
    return answered && !lost;
}

void ConsistStation::giveBackLink() { m_linkHold.release(); }
