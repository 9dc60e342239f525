// The update window's download of a newer set-up file.
#include "update/frmCheckUpdate.h"

#include "backup/FileDialogs.h"
#include "core/MorvaneState.h"
#include "link/PollGate.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "update/UpdateSchedule.h"
#include "update/UpdateServer.h"
#include "update/VersionFetch.h"
#include "update/clsFTP.h"
#include "update/frmCheckDetails.h"
#include "update/frmChkUpdtStatus.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
const QString kMain = QStringLiteral("Main");
const QString CRLF = QStringLiteral("\r\n");
} // namespace

void frmCheckUpdate::cmdDownload_Click()
{
    if (m_busy)
        return;
    m_busy = true;
    if (m_status)
        m_status->raise();
    cmdDownload->setEnabled(false);
    cmdShowDetails->setEnabled(false);
    const auto endBusy = [this] {
        m_busy = false;
        cmdDownload->setEnabled(true);
        cmdShowDetails->setEnabled(true);
    };
    sAccessType = UpdateSchedule::fetchAccessType(sAccessType);
    if (!sendCheckLog()) {
        lblUpdateStatus->setText(QStringLiteral("Unable to connect to Dunmere Systems"));
        return endBusy();
    }
    const UpdateServer server = UpdateServer::fromSettings(m_ctx.settings);
    m_ftp = std::make_unique<clsFTP>();
    if (!openUpdateConnection(*m_ftp, server)) {
        m_ftp.reset();
        return endBusy();
    }
    m_ftp->SetFTPDirectory(kDownloadDirectory);

    // The link's polls pause while the download runs; a link that does not answer in time does not stop it.
    PollGate::Hold hold;
    if (m_ctx.state.link().bConnected) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        hold = m_ctx.state.pollGate.waitForGrant(m_ctx.timings.linkGrant);
        QApplication::restoreOverrideCursor();
    }

    MorvaneState &ms = m_ctx.state;
    ms.sInitDir = m_ctx.settings.GetSetting(kMain, QStringLiteral("LastListDir"), ms.sItemListDir);
    const QString folder = QDir(ms.sMyDocsDir).filePath(QStringLiteral("Morvane Downloads"));
    QDir().mkpath(folder);
    SaveRequest request;
    request.title = QStringLiteral("Morvane - Save SetUp File");
    request.initialDir = folder;
    request.filter = QStringLiteral("SetUp Files (*.exe)|*.exe|All Files (*.*)|*.*");
    request.defaultExt = QStringLiteral("exe");
    request.fileName = sUpdateFile;
    const QString path = FileDialogs::savePath(m_ctx.mainWindow, request);
    if (path.isEmpty()) {
        lblUpdateStatus->setText(QStringLiteral("Download Cancelled "));
    } else {
        lblLastCheck->hide();
        prgUpdateDown->setRange(0, 100);
        prgUpdateDown->setValue(0);
        prgUpdateDown->show();
        lblUpdateStatus->setText(QStringLiteral("Downloading . . . . "));
        cmdQuitUpdate->setText(QStringLiteral("Cancel"));
        connect(m_ftp.get(), &clsFTP::FileTransferProgress, this, [this](qint32 current, qint32 total) {
            prgUpdateDown->setRange(0, total);
            if (current <= total)
                prgUpdateDown->setValue(current);
        });
        if (m_ftp->FTPDownloadFile(path, sUpdateFile)) {
            lblUpdateStatus->setText(QStringLiteral("Download of new version complete"));
            cmdQuitUpdate->setText(QStringLiteral("Close"));
            cmdDownload->hide();
            cmdShowDetails->hide();
            messages().MsgBoxCentre(
                QStringLiteral("Before installing the new version of Morvane it is   ") + CRLF +
                    QStringLiteral("recommended that you uninstall the current version   ") + CRLF + CRLF +
                    QStringLiteral("Refer to the Help files or Morvane Manuals for       ") + CRLF +
                    QStringLiteral("further information and guidance - the downloaded    ") + CRLF +
                    QStringLiteral("file includes updated Help pages - see the Dunmere   ") + CRLF +
                    QStringLiteral("Systems website for revised copies of the Manuals    "),
                Msg::OKOnly | Msg::Information, QStringLiteral("Morvane SetUp File Downloaded"));
        } else if (bDownCancel) {
            bDownCancel = false;
        } else {
            if (m_ftp->localFileError() != QFileDevice::NoError)
                showFileError(int(m_ftp->localFileError()));
            downloadFailed();
        }
    }
    if (m_ftp)
        m_ftp->CloseConnection();
    m_ftp.reset();
    m_ctx.settings.SaveSetting(kMain, QStringLiteral("ChkLast"), UpdateSchedule::mediumDate(m_ctx.today()));
    hold.release();
    endBusy();
}

void frmCheckUpdate::downloadFailed()
{
    lblUpdateStatus->setText(QStringLiteral("Download of new version failed . . . "));
    cmdQuitUpdate->setText(QStringLiteral("Close"));
    cmdCheckUpdate->show();
    cmdDownload->hide();
    cmdShowDetails->hide();
    prgUpdateDown->hide();
    lblLastCheck->setText(QStringLiteral("Last check for updates  :  ") + UpdateSchedule::mediumDate(m_ctx.today()));
    lblLastCheck->show();
}

void frmCheckUpdate::showFileError(int fileError)
{
    switch (QFileDevice::FileError(fileError)) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
    case QFileDevice::RemoveError:
    case QFileDevice::RenameError:
        messages().MsgBoxCentre(QStringLiteral("Bad Filename or Cannot Access Selected File"),
                                Msg::OKOnly | Msg::Exclamation, QStringLiteral("Save Error"));
        break;
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
    case QFileDevice::ReadError:
        messages().MsgBoxCentre(QStringLiteral("Device I/O Error or Disk Full"), Msg::OKOnly | Msg::Exclamation,
                                QStringLiteral("Save Error"));
        break;
    default:
        messages().MsgBoxCentre(QStringLiteral("Unanticipated Save As Error Code ") + QString::number(fileError),
                                Msg::OKOnly | Msg::Exclamation, QStringLiteral("Program Error"));
        break;
    }
}
