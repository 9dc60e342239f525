// The entries of the Diagnostics menu that act in place: the status log (start, stop, save, view), clearing an
// emergency stop, the track-power switch and the two switches the CV editor reads.
#pragma once

#include "backup/frmDiagCmnd.h"
#include "cveditor/CvDisplaySwitches.h"
#include "core/PollGate.h"

#include <QObject>
#include <QPointer>
#include <functional>

class LinkController;
class MorvaneState;
class Settings;
class MainWindowHost;

class DiagnosticsMenu : public QObject
{
    Q_OBJECT
public:
    DiagnosticsMenu(MainWindowHost &window, MorvaneState &state, LinkController &link, Settings &settings,
                    QObject *parent = nullptr);
    ~DiagnosticsMenu() override;

    void mnuDiagStartLog_Click();
    void mnuDiagStopLog_Click();
    void mnuDiagSaveLog_Click();
    void mnuDiagViewLog_Click();
    void mnuDiagClearEmSt_Click();
    void mnuDiagTrackPower_Click();
    void mnuDiagShowAcsyCV_Click();
    void mnuDiagShowAllIndex_Click();
    void mnuDiagVerifyReads_Click();
    void mnuDiagCmndLog_Click();
    void mnuDiagViewTurnouts_Click();
    void mnuDiagViewBlock_Click();
    void mnuDiagViewTrack_Click();
    void mnuDiagSaveCabLog_Click();
    frmDiagCmnd *commandLogWindow() const { return m_cmdLog; }

private:
    void whenGranted(std::function<void()> next);
    // The save dialog and the file; true when the log was written.
    bool saveLog();
    // Shows the text in the status-log box, or hides the box when it shows; the entry's own check mark follows.
    void showInBox(const char *entry, const std::function<QString()> &text);

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    LinkController &m_link;
    Settings &m_settings;
    CvDisplaySwitches m_cvDisplay;
    QPointer<frmDiagCmnd> m_cmdLog;
    QString m_cabLogText;      // the cab-status log: nothing of the program writes to it yet
    PollGate::Hold m_linkHold; // from the grant until the entry has done its work
};
