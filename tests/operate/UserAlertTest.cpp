// The alert's buttons and keys, and what they ask of the command server, in order.
#include "core/MorvaneState.h"
#include "core/AlertHost.h"
#include "core/UserAlertModel.h"
#include "link/LinkCoreControl.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class FakeAlertHost : public AlertHost
{
public:
    void clearEmStop() override { calls << QStringLiteral("ClearEmStop"); }
    // The bool is formatted as a number, so a request to switch power on reads "TrackPower 1" and
    // one to switch it off reads "TrackPower 0".
    void trackPower(bool enable) override { calls << QStringLiteral("TrackPower %1").arg(enable); }
    void setNumberAIUs(int count) override { calls << QStringLiteral("NumberAIUs %1").arg(count); }
    void setNumberCabs(int count) override { calls << QStringLiteral("NumberCabs %1").arg(count); }
    void clearThrottleEmStops() override { calls << QStringLiteral("throttles"); }
    void setTrackPowerMenuCaption(const QString &caption) override { menu = caption; }
    void raiseMainWindow() override { calls << QStringLiteral("raise"); }
    void initiateEmStop() override { calls << QStringLiteral("InitiateEmStop"); }
    void showHelpTopic(int topic) override { calls << QStringLiteral("help %1").arg(topic); }
    QStringList calls;
    QString menu;
};

// The members are built in the order they are declared, and link and alert take the earlier ones
// by reference, so alert has to stay last.
class Alert : public ::testing::Test
{
protected:
    // An ASSERT inside a void helper ends only the helper, so a refused stop alert is reported but
    // the calling test goes on.
    void showStop()
    {
        ASSERT_TRUE(alert.showUserAlert(QStringLiteral("Emergency Stop"), UserAlertModel::kStop,
                                        QStringLiteral("Emergency Stop Activated !"), QStringLiteral("note")));
    }
    MorvaneState state;
    FakeAlertHost host;
    LinkCoreControl link{state};
    UserAlertModel alert{state, host, link};
};

TEST_F(Alert, ResumeEndsTheStopAndRestoresPowerAndPollingInOrder)
{
    // Both passes expect the same calls, which shows that whether the link is connected makes no
    // difference to resume.
    for (bool connected : {true, false}) { // the handlers do not look at the link
        host.calls.clear();
        state.linkOwned().bConnected = connected;
        // These detected counts come back as "NumberAIUs 3" and "NumberCabs 5" once the stop ends.
        state.transfersOwned().iNumDetAIUs = 3;
        state.transfersOwned().iNumDetCabs = 5;
        // Every stop flag is set and power is off, so resume has something of each kind to undo.
        state.linkOwned().bEmStopActive = state.linkOwned().bEmStopFailed = state.linkOwned().bPollSuspended = true;
        state.linkOwned().bTrackPowerOn = false;
        showStop();
        EXPECT_TRUE(state.bAlertShown);
        alert.resume();
        // The throttle stops are cleared before the station's stop, power comes back before the
        // counts are sent, and the main window is raised last.
        EXPECT_EQ(host.calls,
                  QStringList({"throttles", "ClearEmStop", "TrackPower 1", "NumberAIUs 3", "NumberCabs 5", "raise"}));
        EXPECT_EQ(host.menu, QStringLiteral("Disable Track Power"));
        EXPECT_TRUE(state.link().bTrackPowerOn);
        EXPECT_FALSE(state.link().bEmStopActive || state.link().bEmStopFailed || state.link().bPollSuspended ||
                     state.bAlertShown);
        EXPECT_FALSE(alert.loaded());
    }
}

TEST_F(Alert, CutPowerSwitchesToThePowerOffDisplayAndStaysOpen)
{
    showStop();
    EXPECT_TRUE(alert.cutPowerVisible());
    alert.cutPower();
    EXPECT_EQ(host.calls, QStringList({"TrackPower 0"}));
    EXPECT_EQ(host.menu, QStringLiteral("Enable Track Power"));
    EXPECT_FALSE(state.link().bTrackPowerOn);
    EXPECT_FALSE(alert.cutPowerVisible());
    EXPECT_TRUE(alert.powerOffShown());
    // The power-off display replaces the note given to showStop with fixed text that asks the user
    // to resume only after the cause is dealt with.
    EXPECT_EQ(alert.note(),
              QStringLiteral("Click Resume to restart operations\r\n- AFTER cause of problem is resolved"));
    EXPECT_TRUE(alert.loaded());
    // A later stop report keeps the power-off display.
    showStop();
    EXPECT_TRUE(alert.powerOffShown());
    EXPECT_FALSE(alert.cutPowerVisible());
}

TEST_F(Alert, AWarningNeverReplacesAStopAlert)
{
    showStop();
    // While a stop is shown, a warning is refused with false, and the stop's buttons and subject
    // stay as they were.
    EXPECT_FALSE(alert.showUserAlert(QStringLiteral("Item Active"), UserAlertModel::kWarning, QStringLiteral("w"),
                                     QStringLiteral("n")));
    EXPECT_TRUE(alert.isStop());
    EXPECT_TRUE(alert.resumeVisible());
    EXPECT_FALSE(alert.okVisible());
    EXPECT_EQ(alert.subject(), QStringLiteral("Emergency Stop Activated !"));

    alert.resume();
    EXPECT_TRUE(alert.showUserAlert(QStringLiteral("Item Active"), UserAlertModel::kWarning, QStringLiteral("w"),
                                    QStringLiteral("n")));
    EXPECT_TRUE(alert.okVisible());
    showStop(); // a stop does replace a warning
    EXPECT_TRUE(alert.isStop());
    EXPECT_FALSE(alert.okVisible());
    // OK closes a stop that has replaced a warning, and bAlertShown goes back to false.
    alert.ok();
    EXPECT_FALSE(state.bAlertShown);
}

TEST_F(Alert, PauseKey)
{
    // On the USB interface the stop alert offers no Cut Power, and Resume sits where OK would.
    state.linkOwned().bNCEUSB = true;
    showStop();
    EXPECT_FALSE(alert.cutPowerVisible());
    EXPECT_TRUE(alert.resumeAtOkPlace());
    alert.keyDown(Qt::Key_Pause); // nothing on the USB interface
    EXPECT_TRUE(host.calls.isEmpty());
    alert.closeAlert();

    state.linkOwned().bNCEUSB = false;
    showStop();
    // Pause still cuts power here, so the key does not depend on the Cut Power button being
    // enabled.
    alert.setCutPowerEnabled(false); // after a failed stop
    alert.keyDown(Qt::Key_Pause);
    EXPECT_EQ(host.calls, QStringList({"TrackPower 0"}));
    alert.closeAlert();

    host.calls.clear();
    alert.showUserAlert(QStringLiteral("Eight Items"), UserAlertModel::kWarning, QStringLiteral("s"),
                        QStringLiteral("n"));
    // On a warning, Pause asks for an emergency stop and F1 opens help topic 470.
    alert.keyDown(Qt::Key_Pause);
    alert.keyDown(Qt::Key_F1);
    EXPECT_EQ(host.calls, QStringList({"InitiateEmStop", "help 470"}));
}

} // namespace
