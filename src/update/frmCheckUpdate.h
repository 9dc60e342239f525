// The update window: the schedule of the update check, a check by hand, the details of a newer release and the
// download of its set-up file with a progress bar and Cancel. Network steps run in the background; the window
// follows them by signal and never waits. The downloaded file is only saved: the user starts it when they choose.
#pragma once

#include "core/PollGate.h"
#include "update/UpdateContext.h"
#include "update/UpdateWindowRules.h"
#include "update/VersionRecord.h"

#include "platform/HeldMessages.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class MessageService;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class SetupDownload;
class VersionCheck;
class frmCheckDetails;
class frmChkUpdtStatus;

class frmCheckUpdate : public QDialog
{
    Q_OBJECT
public:
    frmCheckUpdate(UpdateContext context, QWidget *owner);
    ~frmCheckUpdate() override;

    // The release the scheduled check found, offered for download.
    void offerRelease(const VersionRecord &record);

    void cmdCheckUpdate_Click();
    void cmdDownload_Click();
    void cmdShowDetails_Click();
    void cmdQuitUpdate_Click();
    void optAutoCheck_Click(int index);
    void txtDays_Change();
    void udbDays_Change(int step);

    QString sUpdateFile, sUpdtTitle, sUpdtDetail, sAccessType;
    bool bDownCancel = false;

    QLabel *lblUpdateStatus, *lblOption2A, *lblOption2B, *lblLastCheck, *lblSavedTo;
    QRadioButton *optAutoCheck[3];
    QLineEdit *txtDays;
    QToolButton *udbDaysUp, *udbDaysDown;
    QProgressBar *prgUpdateDown;
    QPushButton *cmdCheckUpdate, *cmdDownload, *cmdShowDetails, *cmdQuitUpdate;

    UpdateWindowRules::Stage stage() const { return m_stage; }
    frmCheckDetails *details() const;
    // Where the last download was saved; empty until one was.
    QString savedPath() const { return m_savedPath; }

signals:
    // A check by hand or a download has ended (whatever its outcome).
    void stepEnded();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    // The window's messages: each counts as open on the window while it runs (the window is freed only after).
    MessageService &messages();
    MessageService &placedMessages();
    void setStage(UpdateWindowRules::Stage stage);
    void applyRules();
    void storeDays(const QString &days);
    int chosenOption() const;
    // Shows the line and closes the window once it has been on show for the hold time.
    void holdThenClose(const QString &line);
    // A check's or a download's result in the status line, also said to a screen reader.
    void showResult(const QString &line);
    void closeWindow();
    void checkEnded(int result);
    void saveDialog(PollGate::Hold hold);
    void downloadEnded(int result, const QString &detail);
    void downloadFailed();
    void stampLastCheck();
    // Whether an update server is set; without one nothing is checked, asked or dated.
    bool serverSet() const;
    QString noServerText() const;

    UpdateContext m_ctx;
    std::unique_ptr<MessageService> m_ownMessages;
    HeldMessages m_held{this, [this]() -> MessageService & { return placedMessages(); }};
    std::unique_ptr<VersionCheck> m_check;
    std::unique_ptr<SetupDownload> m_download;
    VersionRecord m_record;
    PollGate::Hold m_linkHold; // the link's polls stay paused while the download runs
    QPointer<frmCheckDetails> m_details;
    QPointer<frmChkUpdtStatus> m_status;
    QTimer *m_holdTimer;
    QString m_savedPath;
    UpdateWindowRules::Stage m_stage = UpdateWindowRules::Stage::Idle;
    bool m_loading = false, m_scheduleChanged = false, m_closing = false;
};
