#include "update/frmCheckUpdate.h"

#include "core/MainWindowHost.h"
#include "core/MorvaneState.h"
#include "platform/BoundedWait.h"
#include "platform/Settings.h"
#include "platform/WidgetMessageService.h"
#include "update/CheckLogQuery.h"
#include "update/CheckLogRequest.h"
#include "update/UpdateSchedule.h"
#include "update/UpdateServer.h"
#include "update/VersionFetch.h"
#include "update/clsFTP.h"
#include "update/frmCheckDetails.h"
#include "update/frmChkUpdtStatus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {
const QString kMain = QStringLiteral("Main");
const QString kUnable = QStringLiteral("Unable to connect to Dunmere Systems");
const QString kLastCheck = QStringLiteral("Last check for updates  :  ");

// Places and sizes are given in twips, 15 to a pixel.
QRect tw(int left, int top, int width, int height) { return QRect(left / 15, top / 15, width / 15, height / 15); }
} // namespace

frmCheckUpdate::frmCheckUpdate(UpdateContext context, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(std::move(context)),
      m_checkLog(new CheckLogRequest(this))
{
    setObjectName(QStringLiteral("frmCheckUpdate"));
    setProperty("Tag", QStringLiteral("CheckUpdates"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Check for Morvane Updates"));
    setFixedSize(258, 177);

    const auto named = [](QWidget *w, const char *name, QRect place) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(place);
    };
    lblUpdateStatus = new QLabel(this);
    named(lblUpdateStatus, "lblUpdateStatus", tw(240, 120, 3360, 255));
    QFont bold = lblUpdateStatus->font();
    bold.setBold(true);
    lblUpdateStatus->setFont(bold);
    optAutoCheck[0] = new QRadioButton(QStringLiteral("Check automatically  -  At Program Start"), this);
    named(optAutoCheck[0], "optAutoCheck0", tw(240, 480, 3180, 255));
    lblOption2A = new QLabel(QStringLiteral("-  Every"), this);
    named(lblOption2A, "lblOption2A", tw(1200, 855, 735, 255));
    lblOption2A->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtDays = new QLineEdit(QStringLiteral("30"), this);
    named(txtDays, "txtDays", tw(2040, 810, 360, 285));
    udbDaysUp = new QToolButton(this);
    named(udbDaysUp, "udbDaysUp", QRect(160, 54, 16, 10));
    udbDaysUp->setArrowType(Qt::UpArrow);
    udbDaysUp->setAccessibleName(QStringLiteral("More days"));
    udbDaysDown = new QToolButton(this);
    named(udbDaysDown, "udbDaysDown", QRect(160, 64, 16, 9));
    udbDaysDown->setArrowType(Qt::DownArrow);
    udbDaysDown->setAccessibleName(QStringLiteral("Fewer days"));
    lblOption2B = new QLabel(QStringLiteral("Days"), this);
    named(lblOption2B, "lblOption2B", tw(2715, 855, 375, 255));
    optAutoCheck[1] = new QRadioButton(this);
    named(optAutoCheck[1], "optAutoCheck1", tw(3165, 840, 255, 255));
    optAutoCheck[1]->setAccessibleName(QStringLiteral("Check automatically every so many days"));
    optAutoCheck[2] = new QRadioButton(QString(50, QLatin1Char(' ')) + QStringLiteral("-  Never"), this);
    named(optAutoCheck[2], "optAutoCheck2", tw(240, 1200, 3180, 255));
    for (QRadioButton *o : optAutoCheck)
        o->setLayoutDirection(Qt::RightToLeft); // the circle at the right end of the caption
    lblLastCheck = new QLabel(kLastCheck + QStringLiteral("Never"), this);
    named(lblLastCheck, "lblLastCheck", tw(240, 1560, 3360, 255));
    prgUpdateDown = new QProgressBar(this);
    named(prgUpdateDown, "prgUpdateDown", tw(240, 1560, 3360, 270));
    prgUpdateDown->hide();
    cmdCheckUpdate = new QPushButton(QStringLiteral("Check for Update"), this);
    named(cmdCheckUpdate, "cmdCheckUpdate", tw(240, 2040, 1650, 375));
    cmdDownload = new QPushButton(QStringLiteral("Download"), this);
    named(cmdDownload, "cmdDownload", tw(240, 2040, 1080, 375));
    cmdDownload->hide();
    cmdShowDetails = new QPushButton(QStringLiteral("Details"), this);
    named(cmdShowDetails, "cmdShowDetails", tw(1560, 2040, 900, 375));
    cmdShowDetails->hide();
    cmdQuitUpdate = new QPushButton(QStringLiteral("Close"), this);
    named(cmdQuitUpdate, "cmdQuitUpdate", tw(2700, 2040, 900, 375));
    for (QPushButton *b : {cmdCheckUpdate, cmdDownload, cmdShowDetails, cmdQuitUpdate})
        b->setAutoDefault(false);

    connect(cmdCheckUpdate, &QPushButton::clicked, this, &frmCheckUpdate::cmdCheckUpdate_Click);
    connect(cmdDownload, &QPushButton::clicked, this, &frmCheckUpdate::cmdDownload_Click);
    connect(cmdShowDetails, &QPushButton::clicked, this, &frmCheckUpdate::cmdShowDetails_Click);
    connect(cmdQuitUpdate, &QPushButton::clicked, this, &frmCheckUpdate::cmdQuitUpdate_Click);
    for (int i = 0; i < 3; ++i)
        connect(optAutoCheck[i], &QRadioButton::clicked, this, [this, i] { optAutoCheck_Click(i); });
    connect(txtDays, &QLineEdit::textEdited, this, &frmCheckUpdate::txtDays_Change);
    connect(udbDaysUp, &QToolButton::clicked, this, [this] { udbDays_Change(1); });
    connect(udbDaysDown, &QToolButton::clicked, this, [this] { udbDays_Change(-1); });

    if (owner)
        move(owner->geometry().center() - rect().center());
    Form_Load();
}

frmCheckUpdate::~frmCheckUpdate()
{
    if (m_ftp)
        m_ftp->CloseConnection();
}

MessageService &frmCheckUpdate::messages()
{
    if (m_ctx.messages)
        return *m_ctx.messages;
    if (!m_ownMessages)
        m_ownMessages = std::make_unique<WidgetMessageService>(this);
    return *m_ownMessages;
}

void frmCheckUpdate::Form_Load()
{
    m_loading = true;
    bDownCancel = false;
    sUpdtTitle.clear();
    sUpdtDetail.clear();
    setDaysEnabled(false);
    Settings &s = m_ctx.settings;
    const auto schedule = UpdateSchedule::windowSchedule(s.GetSetting(kMain, QStringLiteral("ChkFreq"), QStringLiteral("0")));
    optAutoCheck[schedule.option]->setChecked(true);
    if (schedule.option == UpdateSchedule::WindowSchedule::EveryDays) {
        setDaysEnabled(true);
        txtDays->setText(QString::number(schedule.days));
    }
    if (schedule.writeFreq)
        s.SaveSetting(kMain, QStringLiteral("ChkFreq"), *schedule.writeFreq);
    sAccessType = schedule.accessType;
    QString last = s.GetSetting(kMain, QStringLiteral("ChkLast"), QStringLiteral("0"));
    if (last == QLatin1String("0")) {
        last = UpdateSchedule::mediumDate(m_ctx.today());
        s.SaveSetting(kMain, QStringLiteral("ChkLast"), last);
    }
    lblLastCheck->setText(kLastCheck + last);
    lblUpdateStatus->setText(QStringLiteral("Morvane Installed Version  :  ") + m_ctx.version);
    cmdQuitUpdate->setText(QStringLiteral("Close"));
    m_loading = false;
}

void frmCheckUpdate::offerRelease(const VersionRecord &record)
{
    sUpdateFile = record.setupFile;
    sUpdtTitle = record.title;
    sUpdtDetail = record.details;
    cmdCheckUpdate->hide();
    cmdDownload->show();
    cmdShowDetails->show();
}

void frmCheckUpdate::setDaysEnabled(bool enabled)
{
    txtDays->setReadOnly(!enabled);
    udbDaysUp->setEnabled(enabled);
    udbDaysDown->setEnabled(enabled);
}

int frmCheckUpdate::chosenOption() const
{
    for (int i = 0; i < 3; ++i)
        if (optAutoCheck[i]->isChecked())
            return i;
    return -1;
}

void frmCheckUpdate::optAutoCheck_Click(int)
{
    if (m_loading)
        return;
    Settings &s = m_ctx.settings;
    switch (chosenOption()) {
    case 0:
        setDaysEnabled(false);
        s.SaveSetting(kMain, QStringLiteral("ChkFreq"), QStringLiteral("Start"));
        sAccessType = QStringLiteral("ManStart");
        break;
    case 1:
        setDaysEnabled(true);
        s.SaveSetting(kMain, QStringLiteral("ChkFreq"), txtDays->text());
        sAccessType = QStringLiteral("ManEvery") + txtDays->text();
        break;
    case 2:
        setDaysEnabled(false);
        s.SaveSetting(kMain, QStringLiteral("ChkFreq"), QStringLiteral("Never"));
        sAccessType = QStringLiteral("ManNever");
        break;
    default:
        return;
    }
    cmdQuitUpdate->setText(QStringLiteral("OK"));
}

void frmCheckUpdate::txtDays_Change()
{
    // Text that is no whole number (an empty box while typing) is not stored.
    const auto days = UpdateSchedule::clampDays(txtDays->text());
    if (!days)
        return;
    if (*days != txtDays->text())
        txtDays->setText(*days);
    if (optAutoCheck[1]->isChecked()) {
        m_ctx.settings.SaveSetting(kMain, QStringLiteral("ChkFreq"), *days);
        sAccessType = QStringLiteral("ManEvery") + *days;
    }
    cmdQuitUpdate->setText(QStringLiteral("OK"));
}

void frmCheckUpdate::udbDays_Change(int step)
{
    const int now = UpdateSchedule::clampDays(txtDays->text()).value_or(QStringLiteral("30")).toInt();
    txtDays->setText(QString::number(std::clamp(now + step, 1, 99)));
    if (optAutoCheck[1]->isChecked()) {
        m_ctx.settings.SaveSetting(kMain, QStringLiteral("ChkFreq"), txtDays->text());
        sAccessType = QStringLiteral("ManEvery") + txtDays->text();
    }
    cmdQuitUpdate->setText(QStringLiteral("OK"));
}

void frmCheckUpdate::cmdQuitUpdate_Click()
{
    if (cmdQuitUpdate->text() == QLatin1String("Cancel")) {
        cmdQuitUpdate->setText(QStringLiteral("Close"));
        lblUpdateStatus->setText(QStringLiteral("Download Cancelled "));
        cmdDownload->hide();
        cmdShowDetails->hide();
        bDownCancel = true;
        if (m_ftp)
            m_ftp->CloseConnection();
        return;
    }
    if (m_busy)
        return; // a check is running: it ends first
    closeWindow();
}

void frmCheckUpdate::closeWindow()
{
    if (optAutoCheck[1]->isChecked())
        if (const auto days = UpdateSchedule::clampDays(txtDays->text()))
            m_ctx.settings.SaveSetting(kMain, QStringLiteral("ChkFreq"), *days);
    if (m_ftp)
        m_ftp->CloseConnection();
    m_ftp.reset();
    if (m_status)
        m_status->close();
    m_closing = true;
    close();
    m_ctx.mainWindow.activateWindow();
    m_ctx.mainWindow.raise();
}

void frmCheckUpdate::closeEvent(QCloseEvent *event)
{
    // Only the window's own buttons close it: a running check or download ends first.
    if (!m_closing || m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmCheckUpdate::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (cmdShowDetails->isVisible())
            cmdShowDetails_Click();
        return;
    }
    if (MainWindowHost::passDialogKey(&m_ctx.mainWindow, event->key()))
        return;
    QDialog::keyPressEvent(event);
}

void frmCheckUpdate::mousePressEvent(QMouseEvent *event)
{
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    if (event->button() != Qt::RightButton || mods != (Qt::ShiftModifier | Qt::AltModifier)) {
        QDialog::mousePressEvent(event);
        return;
    }
    if (m_status) {
        m_status->close();
        return;
    }
    m_status = new frmChkUpdtStatus(this);
    m_status->move(geometry().left(), geometry().top() + 3060 / 15);
    m_status->show();
}

bool frmCheckUpdate::sendCheckLog()
{
    lblUpdateStatus->setText(QStringLiteral("Attempting to connect . . . "));
    const UpdateServer server = UpdateServer::fromSettings(m_ctx.settings);
    const QString query = BuildCheckLogQuery(
        sAccessType, SystemDetails::forCheckLog(m_ctx.version, m_ctx.state.link(), m_ctx.settings));
    return m_checkLog->SendCheckLog(server.host, server.webPort, CheckLogRequestText(query, server.host),
                                    std::chrono::milliseconds{0}, m_ctx.timings.latest);
}

void frmCheckUpdate::holdLine(const QString &text)
{
    lblUpdateStatus->setText(text);
    BoundedWait::until([] { return false; }, m_ctx.timings.hold);
}

void frmCheckUpdate::cmdCheckUpdate_Click()
{
    if (m_busy)
        return;
    m_busy = true;
    if (m_status)
        m_status->raise();
    cmdCheckUpdate->setEnabled(false);
    const auto finish = [this](bool closeAfter) {
        m_ftp.reset();
        m_busy = false;
        cmdCheckUpdate->setEnabled(true);
        if (closeAfter)
            closeWindow();
    };
    if (!sendCheckLog()) {
        holdLine(kUnable);
        return finish(true);
    }
    lblUpdateStatus->setText(QStringLiteral("Checking for a new version of Morvane"));
    const QString folder = m_ctx.state.sInitDir.isEmpty() ? QDir::tempPath() : m_ctx.state.sInitDir;
    m_ftp = std::make_unique<clsFTP>();
    const UpdateServer server = UpdateServer::fromSettings(m_ctx.settings);
    const VersionFetch fetch = VersionFetch::run(*m_ftp, server, QDir(folder).filePath(kLocalVersionRecord));
    if (fetch.outcome == VersionFetch::Outcome::LoginFailed) {
        holdLine(kUnable + QLatin1Char(' '));
        return finish(true);
    }
    if (fetch.outcome == VersionFetch::Outcome::FetchFailed) {
        lblUpdateStatus->setText(kUnable + QLatin1Char(' '));
        return finish(false);
    }
    const auto record = VersionRecord::parse(fetch.text);
    if (!record) {
        // A record that names no release cannot be compared: the check tells so and stays open.
        lblUpdateStatus->setText(QStringLiteral("The version record could not be read"));
    } else if (record->release > UpdateSchedule::runningReleaseNumber(m_ctx.version)) {
        offerRelease(*record);
        lblUpdateStatus->setText(QStringLiteral("A new version of Morvane is available !"));
    } else {
        lblUpdateStatus->setText(QStringLiteral("You have the latest version of Morvane"));
    }
    m_ctx.settings.SaveSetting(kMain, QStringLiteral("ChkLast"), UpdateSchedule::mediumDate(m_ctx.today()));
    finish(false);
}

frmCheckDetails *frmCheckUpdate::details() const { return m_details; }

void frmCheckUpdate::cmdShowDetails_Click()
{
    auto *d = new frmCheckDetails(sUpdtTitle, sUpdtDetail, this);
    m_details = d;
    d->show();
}
