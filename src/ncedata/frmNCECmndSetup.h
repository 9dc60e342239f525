// The command-station setup window: the station's clock, packet counts, highest cab numbers, momentum,
// options and baud rate as just read, edited with range checks and change marks; Transfer Changes writes the
// changed groups back, the two reset buttons restart the station or return it to its factory settings.
#pragma once

#include "core/PendingWrites.h"
#include "ncedata/StationSetup.h"
#include "ncedata/StationSetupHost.h"
#include "transfer/NceSetupData.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SetupNumberBox;

class frmNCECmndSetup : public QDialog
{
    Q_OBJECT
public:
    // Loads the window and fills it from what the read delivered (the area laid out as `layout`); the
    // link's own rate is what the USB systems show as baud rate.
    frmNCECmndSetup(StationSetupHost &host, nce::setup::Layout layout, const NceSetupData &read,
                    SetupDelays delays = {}, QWidget *parent = nullptr);
    ~frmNCECmndSetup() override;

    // The area as read: never changed while the window is open.
    const QString &sNCECmndStatus() const { return m_area.sNCECmndStatus(); }
    const QString &sClockRatio() const { return m_clockRatio; }
    stationsetup::ChangeFlags flags;

    void cmdNCECmndOK_Click();
    void cmdNCECmndQuit_Click();
    void cmdPwrOnReset_Click();
    void cmdSysReset_Click();

    // What the editors show now.
    stationsetup::SetupValues shownValues() const;
    // The stored value of a field in its display format.
    QString storedText(const SetupNumberBox *box) const;
    MessageService &messages();

    // The factory reset's code window is shown once this window has closed; the host decides its owner.
    std::function<void(const QString &code)> showResetCode;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void design(const NceSetupData &read);
    void fill(const NceSetupData &read);
    void lockControls(bool locked);
    void markPlan(const std::set<stationsetup::Mark> &marks);
    void askBaudChange(std::uint8_t code);
    void finish();
    // Every write has been answered or lost: the window closes after its pause, or names what was lost and
    // stays for the user to close.
    void finishSettled();
    void offerClose();
    void closeAfter(std::chrono::milliseconds pause);
    // Sends one command of the transfer, followed under its key (a command index of the plan; -1: the baud rate).
    void send(const QByteArray &command, int key, const QString &label);
    void writeAcknowledged(int key);

    StationSetupHost &m_host;
    stationsetup::SetupArea m_area;
    stationsetup::SetupValues m_stored;
    QString m_clockRatio;
    SetupDelays m_delays;
    std::unique_ptr<MessageService> m_ownMessages;
    bool m_closing = false;
    bool m_mayClose = false;
    std::function<void()> m_afterClose;
    // The transfer's writes on their way; the plan they belong to, the commands of each group still to be
    // acknowledged, and whether the window finishes once they are all answered.
    PendingWrites m_writes;
    stationsetup::TransferPlan m_plan;
    std::vector<int> m_groupOpen;
    bool m_finishWhenSettled = false;
    bool m_stayOpen = false; // the baud-rate change was declined: the window waits for Close

    SetupNumberBox *m_ratio = nullptr;
    SetupNumberBox *m_hour = nullptr;
    SetupNumberBox *m_minute = nullptr;
    std::array<SetupNumberBox *, 5> m_packets{};
    std::array<SetupNumberBox *, 10> m_cabs{};
    SetupNumberBox *m_multiplier = nullptr;
    std::array<QRadioButton *, 2> m_mode{};
    std::array<QRadioButton *, 2> m_run{};
    std::array<QRadioButton *, 2> m_decel{};
    std::array<QRadioButton *, 3> m_baud{};
    std::array<QCheckBox *, 6> m_misc{};
    QCheckBox *m_consist = nullptr;
    std::array<QGroupBox *, 7> m_groups{};
    QLabel *m_softVersion = nullptr;
    QLabel *m_revNo = nullptr;
    QLabel *m_softDate = nullptr;
    QPushButton *m_sysReset = nullptr;
    QPushButton *m_pwrReset = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_quit = nullptr;
};
