#include "link/ConnectionWatch.h"

#include "core/MorvaneState.h"
#include "link/LinkController.h"

namespace {
const QString kLost = QStringLiteral("The connection to the NCE Command Station was lost   ");
const QString kOther = QStringLiteral("The NCE Command Station connected has changed   ");
const QString kNotRestored = QStringLiteral("\r\nNothing has been restored - Please try again  ");
const QString kNotWritten =
    QStringLiteral("\r\nNothing has been written - Please close this window   \r\nand open it again  ");
} // namespace

const QString ConnectionWatch::ConnectionLost = kLost + kNotRestored;
const QString ConnectionWatch::StationChanged = kOther + kNotRestored;
const QString ConnectionWatch::ConnectionLostNotWritten = kLost + kNotWritten;
const QString ConnectionWatch::StationChangedNotWritten = kOther + kNotWritten;

ConnectionWatch::ConnectionWatch(LinkController &link, const MorvaneState &state, QObject *parent)
    : QObject(parent), m_ms(state)
{
    connect(&link, &LinkController::connectionReset, this, [this] { m_reset = true; });
    // A transfer that gives up on the station marks the link down and has it searched anew without a reset.
    connect(&link, &LinkController::linkChanged, this, [this] {
        if (!m_ms.link().bConnected)
            m_reset = true;
    });
}

void ConnectionWatch::start()
{
    m_system = m_ms.link().iSystemType;
    m_memAccess = m_ms.link().bUSBMemAccess;
    m_reset = false;
}

ConnectionWatch::Change ConnectionWatch::change() const
{
    const ConnectionState &now = m_ms.link();
    if (!now.bConnected || !now.bSystemFound)
        return Change::Lost;
    // A station found again is told apart only once it has said what it is.
    const bool other = now.iSystemType != m_system && now.iSystemType != nce::SystemKind::None;
    if (other || (!m_reset && now.bUSBMemAccess != m_memAccess))
        return Change::OtherStation;
    return m_reset ? Change::Lost : Change::None;
}

QString ConnectionWatch::changed() const
{
    switch (change()) {
    case Change::None:
        return {};
    case Change::Lost:
        return ConnectionLost;
    case Change::OtherStation:
        return StationChanged;
    }
    return {};
}

QString ConnectionWatch::notWritten() const
{
    switch (change()) {
    case Change::None:
        return {};
    case Change::Lost:
        return ConnectionLostNotWritten;
    case Change::OtherStation:
        return StationChangedNotWritten;
    }
    return {};
}
