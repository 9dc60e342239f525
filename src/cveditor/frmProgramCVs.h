// The Program dialog of a CV editor ("Program Configuration Variables"): the options of a programming run
// (main track, mode, range, scope), Confirm / Next CV / Continue, Cancel / Finish, the run's progress and its
// result. A thin view over ProgramRun; window-modal over its editor, whose grids show the run's cells.
#pragma once

#include "cveditor/ProgramRun.h"

#include <QDialog>

#include <array>
#include <memory>

class CvEditorHost;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class frmConfigVars;

class frmProgramCVs : public QDialog
{
    Q_OBJECT
public:
    frmProgramCVs(frmConfigVars &editor, CvEditorHost &host, ProgTrack &track);
    ~frmProgramCVs() override;

    // "Program CVs": refuses while operate panels are open, loads the options and shows the dialog.
    bool openDialog();
    // "Program Accs'y": pauses the polls, marks the decoder-address CVs and opens the dialog preset for the
    // accessory decoder on the main track (scope Selected, current view, Output Address).
    void openForAccessory();
    void cmdProgConf_Click();
    void cmdProgQuit_Click();

    ProgramRun &run() { return *m_run; }
    QString resultText() const;
    bool resultShown() const;

protected:
    void reject() override;

private:
    void applyOptions(const ProgramOptions &o);
    ProgramOptions readOptions() const;
    void modeClicked(int mode);
    void mainClicked(bool checked);
    // Ready for a run: no CV shown, Confirm and Cancel on, the options free.
    void showReady();
    void setRunning(bool running);
    void runEnded(ProgramRun::Outcome o);
    void closeDialog();
    void presetAccessory();
    void accessoryScopeClicked(int scope);
    bool mainOnlySystem() const;

    frmConfigVars &m_editor;
    CvEditorHost &m_host;
    ProgTrack &m_track;
    indexpage::Selector m_selector;
    std::unique_ptr<ProgramRun> m_run;

    QCheckBox *m_chkProgMain = nullptr;
    QGroupBox *m_fraProgMode = nullptr;
    QGroupBox *m_fraProgRange = nullptr;
    QGroupBox *m_fraPrCVScope = nullptr;
    QGroupBox *m_fraPrAcScope = nullptr;
    QButtonGroup *m_optPrAccsy = nullptr;
    QButtonGroup *m_optPrMode = nullptr;
    QButtonGroup *m_optPrRange = nullptr;
    QButtonGroup *m_optProgCV = nullptr;
    QLabel *m_imgProg = nullptr;
    QLabel *m_lblProgResult = nullptr;
    QLabel *m_lblProgCV = nullptr;
    QProgressBar *m_imgProgWait = nullptr;
    QPushButton *m_cmdProgConf = nullptr;
    QPushButton *m_cmdProgQuit = nullptr;
    int m_mode = 0;
};
