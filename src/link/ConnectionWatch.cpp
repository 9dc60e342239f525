#include "link/ConnectionWatch.h"

#include "core/MorvaneState.h"
#include "link/LinkController.h"

const QString ConnectionWatch::ConnectionLost =
    QStringLiteral("The connection to the NCE Command Station was lost   \r\nNothing has been restored - Please try "
                   "again  ");
const QString ConnectionWatch::StationChanged =
    QStringLiteral("The NCE Command Station connected has changed   \r\nNothing has been restored - Please try "
                   "again  ");

ConnectionWatch::ConnectionWatch(LinkController &link, const MorvaneState &state, QObject *parent)
    : QObject(parent), m_ms(state)
{
    connect(&link, &LinkController::connectionReset, this, [this] { m_reset = true; });
}

void ConnectionWatch::start()
{
    m_system = m_ms.link().iSystemType;
    m_memAccess = m_ms.link().bUSBMemAccess;
    m_reset = false;
}

QString ConnectionWatch::changed() const
{
    const ConnectionState &now = m_ms.link();
    if (!now.bConnected || !now.bSystemFound)
        return ConnectionLost;
    // A station found again is told apart only once it has said what it is.
    const bool other = now.iSystemType != m_system && now.iSystemType != nce::SystemKind::None;
    if (other || (!m_reset && now.bUSBMemAccess != m_memAccess))
        return StationChanged;
    return m_reset ? ConnectionLost : QString();
}
