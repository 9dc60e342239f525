// The update window: the schedule of the update check, a check by hand, the details of a newer release and the
// download of its set-up file with a progress bar and Cancel. The downloaded file is only saved: the user starts
// it when they choose to.
#pragma once

#include "update/UpdateContext.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class CheckLogRequest;
class MessageService;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class clsFTP;
class frmCheckDetails;
class frmChkUpdtStatus;
struct VersionRecord;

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

    QLabel *lblUpdateStatus, *lblOption2A, *lblOption2B, *lblLastCheck;
    QRadioButton *optAutoCheck[3];
    QLineEdit *txtDays;
    QToolButton *udbDaysUp, *udbDaysDown;
    QProgressBar *prgUpdateDown;
    QPushButton *cmdCheckUpdate, *cmdDownload, *cmdShowDetails, *cmdQuitUpdate;

    frmCheckDetails *details() const;
    clsFTP *ftp() const { return m_ftp.get(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    MessageService &messages();
    bool sendCheckLog();
    void holdLine(const QString &text);
    void closeWindow();
    void setDaysEnabled(bool enabled);
    int chosenOption() const;
    void downloadFailed();
    void showFileError(int fileError);

    UpdateContext m_ctx;
    std::unique_ptr<MessageService> m_ownMessages;
    CheckLogRequest *m_checkLog;
    std::unique_ptr<clsFTP> m_ftp;
    QPointer<frmCheckDetails> m_details;
    QPointer<frmChkUpdtStatus> m_status;
    bool m_loading = false, m_busy = false, m_closing = false;
};
