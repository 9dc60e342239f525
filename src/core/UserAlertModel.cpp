#include "core/UserAlertModel.h"

#include "core/MorvaneState.h"
#include "core/AlertHost.h"
#include "core/LinkControl.h"

#include <Qt>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kEnablePower = QStringLiteral("Enable Track Power");
const QString kDisablePower = QStringLiteral("Disable Track Power");
} // namespace

UserAlertModel::UserAlertModel(MorvaneState &state, AlertHost &host, LinkControl &link, QObject *parent)
    : QObject(parent), m_state(state), m_host(host), m_link(link)
{
}

bool UserAlertModel::showUserAlert(const QString &caption, int kind, const QString &subject, const QString &note)
{
    if (kind == kWarning && m_loaded && m_stop)
        return false;
    if (!m_loaded) {
        // A fresh window: the design state.
        m_powerOff = false;
        m_cutPowerEnabled = true;
        m_resumeVisible = false;
        m_cutPowerVisible = false;
        m_okVisible = false;
    }
    m_loaded = true;
    m_caption = caption;
    if (kind == kWarning) {
        m_stop = false;
        m_okVisible = true;
    } else {
        m_stop = true;
        m_okVisible = false;
        m_resumeVisible = true;
        if (m_state.link().bNCEUSB) {
            m_cutPowerVisible = false;
            m_resumeAtOk = true;
        } else {
            m_cutPowerVisible = !m_powerOff;
            m_resumeAtOk = false;
        }
    }
    m_subject = subject;
    m_note = note;
    m_state.bAlertShown = true;
    emit changed();
    return true;
}

void UserAlertModel::setResumeVisible(bool visible)
{
    m_resumeVisible = visible;
    emit changed();
}

void UserAlertModel::setCutPowerEnabled(bool enabled)
{
    m_cutPowerEnabled = enabled;
    emit changed();
}

void UserAlertModel::powerOffDisplay(const QString &note)
{
    m_link.setTrackPowerShown(false);
    m_host.setTrackPowerMenuCaption(kEnablePower);
    m_note = note;
    m_cutPowerVisible = false;
    m_powerOff = true;
    emit changed();
}

void UserAlertModel::showPowerOff(const QString &note)
{
    if (!m_loaded)
        return;
    powerOffDisplay(note);
}

void UserAlertModel::cutPower()
{
    powerOffDisplay(QStringLiteral("Click Resume to restart operations") + kCrLf +
                    QStringLiteral("- AFTER cause of problem is resolved"));
    m_host.trackPower(false);
}

void UserAlertModel::resume()
{
    // Hidden first, so that a second click cannot run the sequence twice.
    m_loaded = false;
    emit changed();
    m_host.clearThrottleEmStops();
    m_host.clearEmStop();
    m_link.emergencyStopResumed();
    m_host.setTrackPowerMenuCaption(kDisablePower);
    m_host.trackPower(true);
    m_host.setNumberAIUs(m_state.transfers().iNumDetAIUs);
    m_host.setNumberCabs(m_state.transfers().iNumDetCabs);
    m_link.pollsResumed();
    // A stop that the station never reports ended gives the scans back here.
    m_state.pollGate.releaseCarried(PollGate::Carrier::StopUntilResume);
    unload();
    m_host.raiseMainWindow();
}

void UserAlertModel::ok()
{
    unload();
    m_host.raiseMainWindow();
}

void UserAlertModel::closeAlert() { unload(); }

void UserAlertModel::unload()
{
    m_loaded = false;
    m_stop = false;
    m_powerOff = false;
    m_state.bAlertShown = false;
    emit changed();
    emit unloaded();
}

void UserAlertModel::keyDown(int key)
{
    if (key == Qt::Key_F1) {
        m_host.showHelpTopic(kHelpTopic);
        return;
    }
    if (key != Qt::Key_Pause)
        return;
    if (m_caption == kStopCaption) {
        // Pause in the stop alert cuts the power, even when the button is disabled after a failed stop.
        if (!m_state.link().bNCEUSB)
            cutPower();
    } else {
        m_host.initiateEmStop();
    }
}
