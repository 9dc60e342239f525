// The update window's download of a newer set-up file.
#include "update/frmCheckUpdate.h"

#include "platform/FileDialogs.h"
#include "core/MorvaneState.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "update/SetupDownload.h"
#include "update/UpdateSchedule.h"
#include "update/UpdateServer.h"
#include "update/frmChkUpdtStatus.h"
#include "core/TextFormat.h"
#include "core/CommonTexts.h"
#include "platform/HelpKeyFilter.h"
#include "platform/Announcer.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// Runs only from the Offered stage, so a click while preparing, downloading or after a result does
// nothing. The rest of the work happens later in saveDialog, once the link hands over its hold.
void frmCheckUpdate::cmdDownload_Click()
{
    if (m_stage != UpdateWindowRules::Stage::Offered)
        return;
    // The QPointer is null once the status window has been deleted, so it is only raised while it
    // still exists.
    if (m_status)
        m_status->raise();
    // Preparing is set before the asynchronous ask, so a second click before the link answers
    // fails the stage check at the top.
    setStage(UpdateWindowRules::Stage::Preparing);
    // The link's polls pause while the download runs; the link answers on its tick.
    setCursor(Qt::WaitCursor);
    m_ctx.askLink(this, [this](PollGate::Hold hold) {
        unsetCursor();
        saveDialog(std::move(hold));
    });
}

// Keeps the link's hold, asks where to save, then creates the SetupDownload and wires its three
// signals before starting it. A cancelled dialog returns the window to Offered and gives the hold
// back at once.
void frmCheckUpdate::saveDialog(PollGate::Hold hold)
{
    // Kept in a member so the hold lasts past this call, until downloadEnded or the cancel path
    // below releases it.
    m_linkHold = std::move(hold);
    MorvaneState &ms = m_ctx.state;
    // sInitDir is refreshed from the saved list folder, with sItemListDir as the fallback,
    // although the dialog itself opens in the downloads folder built below.
    ms.sInitDir = m_ctx.settings.GetSetting(CommonTexts::MainSection, QStringLiteral("LastListDir"), ms.sItemListDir);
    const QString folder = QDir(ms.sMyDocsDir).filePath(QStringLiteral("Morvane Downloads"));
    // mkpath also creates any missing parent folders and does nothing if the folder already
    // exists, so the dialog can open in it.
    QDir().mkpath(folder);
    SaveRequest request;
    request.title = QStringLiteral("Morvane - Save SetUp File");
    request.initialDir = folder;
    request.filter = QStringLiteral("SetUp Files (*.exe)|*.exe|All Files (*.*)|*.*");
    // Taken from the offered file's name: for example "setup.exe" gives "exe".
    request.defaultExt = QFileInfo(sUpdateFile).suffix();
    request.fileName = sUpdateFile;
    request.helpTopic = HelpKeyFilter::helpContextOf(this);
    // The dialog's loop runs inside this window's handler: the window is kept until it has returned.
    const QString path = [&] {
        const OpenMessages::Hold open(OpenMessages::of(this));
        return FileDialogs::savePath(m_ctx.mainWindow, request);
    }();
    // An empty path means the dialog was cancelled. The status line, last-check stamp, hold and
    // stage are all put back before stepEnded tells listeners that the step is over.
    if (path.isEmpty()) {
        lblUpdateStatus->setText(QStringLiteral("Download Cancelled "));
        stampLastCheck();
        m_linkHold.release();
        setStage(UpdateWindowRules::Stage::Offered);
        emit stepEnded();
        return;
    }
    sAccessType = UpdateSchedule::fetchAccessType(sAccessType);
    // An empty optional means no check-log query goes with the download. The status line then
    // skips "Attempting to connect" and shows "Downloading" straight away.
    const std::optional<QString> query = m_ctx.agreedCheckLogQuery(messages(), sAccessType);
    // 0..100 is a placeholder range until the first progress report sets the kilobyte range.
    prgUpdateDown->setRange(0, 100);
    prgUpdateDown->setValue(0);
    lblUpdateStatus->setText(query ? QStringLiteral("Attempting to connect . . . ")
                                   : QStringLiteral("Downloading . . . . "));
    setStage(UpdateWindowRules::Stage::Downloading);
    // Cleared so that a failed or cancelled download leaves savedPath empty; only a Done outcome
    // fills it.
    m_savedPath.clear();
    // Assigning a new object frees any earlier SetupDownload, and its connections go with it.
    m_download = std::make_unique<SetupDownload>(m_ctx.network, m_ctx.timings);
    connect(m_download.get(), &SetupDownload::downloading, this,
            [this] { lblUpdateStatus->setText(QStringLiteral("Downloading . . . . ")); });
    connect(m_download.get(), &SetupDownload::progress, this, [this](qint64 done, qint64 total) {
        // The bar counts in kilobytes, so that a file of any size fits its range.
        if (total <= 0)
            return;
        // For example, total 5,000,000 bytes gives a maximum of 4883 (4882 + 1), and done
        // 2,500,000 gives 2441. The +1 keeps the maximum above zero for files under 1 KB, and the
        // cap stops an int overflow.
        prgUpdateDown->setRange(0, int(std::min<qint64>(total / 1024 + 1, std::numeric_limits<int>::max())));
        if (done <= total)
            prgUpdateDown->setValue(int(done / 1024));
    });
    // path is captured by value, so the handler still has the chosen file after saveDialog has
    // returned.
    connect(m_download.get(), &SetupDownload::finished, this, [this, path](const SetupDownload::Outcome &o) {
        if (o.result == SetupDownload::Result::Done)
            m_savedPath = path;
        downloadEnded(int(o.result), o.detail);
    });
    m_download->start(UpdateServer::fromSettings(m_ctx.settings), query, m_record, path);
}

// Maps each Result to the status text, the stage and any message box, then stamps the last check
// and emits stepEnded, whatever the outcome.
void frmCheckUpdate::downloadEnded(int result, const QString &detail)
{
    using R = SetupDownload::Result;
    // The link goes back before any box is shown.
    m_linkHold.release();
    // The detail is logged whatever the result, including Done.
    if (!detail.isEmpty())
        m_ctx.state.log.write(QStringLiteral("UpdateDownload ") + detail);
    switch (R(result)) {
    case R::Done: {
        // Progress reports never fill the bar, because done / 1024 is always below total / 1024 +
        // 1.
        prgUpdateDown->setValue(prgUpdateDown->maximum());
        lblUpdateStatus->setText(QStringLiteral("Download of new version complete"));
        lblSavedTo->setText(QStringLiteral("Saved as ") + QDir::toNativeSeparators(m_savedPath));
        setStage(UpdateWindowRules::Stage::Downloaded);
        messages().MsgBoxCentre(QStringLiteral("Before installing the new version of Morvane it is   ") + TextFormat::CrLf +
                                    QStringLiteral("recommended that you uninstall the current version   ") + TextFormat::CrLf +
                                    TextFormat::CrLf + QStringLiteral("Refer to the Help files or Morvane Manuals for       ") +
                                    TextFormat::CrLf + QStringLiteral("further information and guidance - the downloaded    ") +
                                    TextFormat::CrLf + QStringLiteral("file includes updated Help pages - see the Dunmere   ") +
                                    TextFormat::CrLf + QStringLiteral("Systems website for revised copies of the Manuals    ") +
                                    TextFormat::CrLf + TextFormat::CrLf + QStringLiteral("The set-up file is saved as") + TextFormat::CrLf +
                                    QDir::toNativeSeparators(m_savedPath),
                                Msg::OKOnly | Msg::Information, QStringLiteral("Morvane SetUp File Downloaded"));
        // The file is not started from here: its folder is opened for the user to start it.
        m_ctx.open(QUrl::fromLocalFile(QFileInfo(m_savedPath).absolutePath()));
        break;
    }
    case R::Cancelled:
        // The cancel flag is cleared, so the next download starts uncancelled.
        bDownCancel = false;
        showResult(QStringLiteral("Download Cancelled "));
        setStage(UpdateWindowRules::Stage::Cancelled);
        break;
    // NotConfigured and Unreachable go back to Offered so the user can try again. CheckFailed,
    // FileError and Failed go to DownloadFailed through downloadFailed.
    case R::NotConfigured:
        showResult(noServerText());
        setStage(UpdateWindowRules::Stage::Offered);
        break;
    case R::Unreachable:
        showResult(QStringLiteral("Unable to connect to Dunmere Systems"));
        setStage(UpdateWindowRules::Stage::Offered);
        break;
    case R::CheckFailed:
        downloadFailed();
        messages().MsgBoxCentre(QStringLiteral("The downloaded file is not the one the version record names, so it "
                                               "was deleted:") +
                                    TextFormat::CrLf + detail,
                                Msg::OKOnly | Msg::Exclamation, QStringLiteral("Download Check Failed"));
        break;
    case R::FileError:
        downloadFailed();
        messages().MsgBoxCentre(QStringLiteral("Bad Filename or Cannot Access Selected File"),
                                Msg::OKOnly | Msg::Exclamation, QStringLiteral("Save Error"));
        break;
    case R::Failed:
        downloadFailed();
        // Failed shows no box; the failure text that downloadFailed put in the status line is
        // spoken instead.
        Announcer::say(lblUpdateStatus, lblUpdateStatus->text());
        break;
    }
    stampLastCheck();
    emit stepEnded();
}

// Shared by the three failure results: it sets the failure text, repeats today's date in the
// last-check line and moves to DownloadFailed.
void frmCheckUpdate::downloadFailed()
{
    lblUpdateStatus->setText(QStringLiteral("Download of new version failed . . . "));
    lblLastCheck->setText(QStringLiteral("Last check for updates  :  ") + UpdateSchedule::storedDay(m_ctx.today()));
    setStage(UpdateWindowRules::Stage::DownloadFailed);
}
