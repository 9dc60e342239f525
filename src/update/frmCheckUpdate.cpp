/*
 * Lets the user check for a newer release, choose how often automatic checks run, and open the
 * release notes. Form_Load turns the stored ChkFreq and ChkLast settings into the radio buttons,
 * day box and last-check line. Each schedule change writes ChkFreq and an access-type text that
 * goes with the next check. Every change of stage or schedule ends in applyRules, which takes the
 * whole button state from UpdateWindowRules::controls. A check runs in a VersionCheck whose
 * outcome sets the stage, the status line and the ChkLast day. Closing stops any running check or
 * download and hands focus back to the main window.
 */
#include "update/frmCheckUpdate.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "core/MainWindowHost.h"
#include "core/MorvaneState.h"
#include "platform/Intervals.h"
#include "platform/Settings.h"
#include "platform/WidgetMessageService.h"
#include "update/CheckLogQuery.h"
#include "update/ReleaseVersion.h"
#include "update/SetupDownload.h"
#include "update/UpdateSchedule.h"
#include "update/UpdateServer.h"
#include "update/VersionCheck.h"
#include "update/frmCheckDetails.h"
#include "update/frmChkUpdtStatus.h"
#include "core/CommonTexts.h"
#include "platform/Announcer.h"

#include <QSignalBlocker>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The unreachable and connection-failed outcomes show this text; the second appends a trailing
// space, so the two look the same in the label.
const QString kUnable = QStringLiteral("Unable to connect to Dunmere Systems");
const QString kLastCheck = QStringLiteral("Last check for updates  :  ");
} // namespace

// The hold timer is created in the initialiser list because buildControls and Form_Load run before
// the constructor body ends.
frmCheckUpdate::frmCheckUpdate(UpdateContext context, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(std::move(context)),
      m_holdTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmCheckUpdate"));
    setProperty("Tag", QStringLiteral("CheckUpdates"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Check for Morvane Updates"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::CheckUpdate);
    m_holdTimer->setSingleShot(true);
    // Single-shot: holdThenClose starts it once, and its one timeout closes the window.
    connect(m_holdTimer, &QTimer::timeout, this, &frmCheckUpdate::closeWindow);
    buildControls();
    // Form_Load sets controls that buildControls has created, so the order of these two calls
    // matters.
    Form_Load();
    // The window takes the size its lines need, as they change (a saved file's path, a longer status line).
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumSize(258, 177);
    if (owner)
        move(owner->geometry().center() - rect().center());
}

frmCheckUpdate::~frmCheckUpdate() = default;

void frmCheckUpdate::buildControls()
{
    // Gives each control an object name from a plain C string.
    const auto named = [](QWidget *w, const char *name) { w->setObjectName(QLatin1String(name)); };
    lblUpdateStatus = new QLabel(this);
    named(lblUpdateStatus, "lblUpdateStatus");
    QFont bold = lblUpdateStatus->font();
    bold.setBold(true);
    lblUpdateStatus->setFont(bold);
    lblUpdateStatus->setWordWrap(true);
    optAutoCheck[0] = new QRadioButton(QStringLiteral("Check automatically  -  At Program Start"), this);
    named(optAutoCheck[0], "optAutoCheck0");
    lblOption2A = new QLabel(QStringLiteral("-  Every"), this);
    named(lblOption2A, "lblOption2A");
    lblOption2A->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The box starts at 30, which is also the fallback day count wherever the box text is not a
    // usable number.
    txtDays = new QLineEdit(QStringLiteral("30"), this);
    named(txtDays, "txtDays");
    txtDays->setMaxLength(3);
    txtDays->setAccessibleName(QStringLiteral("Days between automatic checks"));
    txtDays->setFixedWidth(txtDays->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
    udbDaysUp = new QToolButton(this);
    named(udbDaysUp, "udbDaysUp");
    udbDaysUp->setArrowType(Qt::UpArrow);
    udbDaysUp->setAccessibleName(QStringLiteral("More days"));
    udbDaysUp->setToolTip(QStringLiteral("More days"));
    udbDaysDown = new QToolButton(this);
    named(udbDaysDown, "udbDaysDown");
    udbDaysDown->setArrowType(Qt::DownArrow);
    udbDaysDown->setAccessibleName(QStringLiteral("Fewer days"));
    udbDaysDown->setToolTip(QStringLiteral("Fewer days"));
    lblOption2B = new QLabel(QStringLiteral("Days"), this);
    named(lblOption2B, "lblOption2B");
    // This button has no caption of its own: the row built below puts "-  Every [days] Days" to
    // its left, and its accessible name and tooltip carry the meaning.
    optAutoCheck[1] = new QRadioButton(this);
    named(optAutoCheck[1], "optAutoCheck1");
    optAutoCheck[1]->setAccessibleName(QStringLiteral("Check automatically every so many days"));
    optAutoCheck[1]->setToolTip(optAutoCheck[1]->accessibleName());
    optAutoCheck[2] = new QRadioButton(QStringLiteral("-  Never"), this);
    named(optAutoCheck[2], "optAutoCheck2");
    for (QRadioButton *o : optAutoCheck)
        o->setLayoutDirection(Qt::RightToLeft); // the circle at the right end of the caption
    lblLastCheck = new QLabel(kLastCheck + QStringLiteral("Never"), this);
    named(lblLastCheck, "lblLastCheck");
    prgUpdateDown = new QProgressBar(this);
    named(prgUpdateDown, "prgUpdateDown");
    prgUpdateDown->setAccessibleName(QStringLiteral("Download Progress"));
    lblSavedTo = new QLabel(this);
    named(lblSavedTo, "lblSavedTo");
    lblSavedTo->setWordWrap(true);
    lblSavedTo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cmdCheckUpdate = new QPushButton(QStringLiteral("Check for Update"), this);
    named(cmdCheckUpdate, "cmdCheckUpdate");
    cmdDownload = new QPushButton(QStringLiteral("Download"), this);
    named(cmdDownload, "cmdDownload");
    cmdShowDetails = new QPushButton(QStringLiteral("Details"), this);
    named(cmdShowDetails, "cmdShowDetails");
    cmdQuitUpdate = new QPushButton(QStringLiteral("Close"), this);
    named(cmdQuitUpdate, "cmdQuitUpdate");
    // With auto-default off, none of these becomes the dialog's default button, so Enter in the
    // day box presses nothing.
    for (QPushButton *b : {cmdCheckUpdate, cmdDownload, cmdShowDetails, cmdQuitUpdate})
        b->setAutoDefault(false);

    auto *every = new QHBoxLayout;
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(udbDaysUp);
    arrows->addWidget(udbDaysDown);
    every->addStretch(1);
    every->addWidget(lblOption2A);
    every->addWidget(txtDays);
    every->addLayout(arrows);
    every->addWidget(lblOption2B);
    every->addWidget(optAutoCheck[1]);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdCheckUpdate);
    buttons->addWidget(cmdDownload);
    buttons->addWidget(cmdShowDetails);
    buttons->addStretch(1);
    buttons->addWidget(cmdQuitUpdate);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblUpdateStatus);
    layout->addWidget(optAutoCheck[0]);
    layout->addLayout(every);
    layout->addWidget(optAutoCheck[2]);
    layout->addWidget(lblLastCheck);
    layout->addWidget(prgUpdateDown);
    layout->addWidget(lblSavedTo);
    layout->addLayout(buttons);

    connect(cmdCheckUpdate, &QPushButton::clicked, this, &frmCheckUpdate::cmdCheckUpdate_Click);
    connect(cmdDownload, &QPushButton::clicked, this, &frmCheckUpdate::cmdDownload_Click);
    connect(cmdShowDetails, &QPushButton::clicked, this, &frmCheckUpdate::cmdShowDetails_Click);
    connect(cmdQuitUpdate, &QPushButton::clicked, this, &frmCheckUpdate::cmdQuitUpdate_Click);
    // toggled fires both for the button switched off and for the one switched on; only the one
    // switched on calls optAutoCheck_Click, so each choice saves once.
    for (int i = 0; i < 3; ++i)
        connect(optAutoCheck[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optAutoCheck_Click(i);
        });
    // textEdited fires only on typing, not on setText, so the code's own writes to the box never
    // re-enter txtDays_Change.
    connect(txtDays, &QLineEdit::textEdited, this, &frmCheckUpdate::txtDays_Change);
    connect(udbDaysUp, &QToolButton::clicked, this, [this] { udbDays_Change(1); });
    connect(udbDaysDown, &QToolButton::clicked, this, [this] { udbDays_Change(-1); });
}

MessageService &frmCheckUpdate::messages() { return m_held; }

// Uses the message service from the context when one is given; otherwise creates one bound to this
// window on first use and keeps it for later calls.
MessageService &frmCheckUpdate::placedMessages()
{
    if (m_ctx.messages)
        return *m_ctx.messages;
    if (!m_ownMessages)
        m_ownMessages = std::make_unique<WidgetMessageService>(this);
    return *m_ownMessages;
}

void frmCheckUpdate::Form_Load()
{
    // m_loading keeps optAutoCheck_Click from writing settings back while the stored ones are
    // being shown.
    m_loading = true;
    bDownCancel = false;
    sUpdtTitle.clear();
    sUpdtDetail.clear();
    Settings &s = m_ctx.settings;
    const auto schedule =
        UpdateSchedule::windowSchedule(s.GetSetting(CommonTexts::MainSection, QStringLiteral("ChkFreq"), QStringLiteral("0")));
    {
        // The blocker stops this setChecked from emitting toggled, so loading counts as no user
        // change.
        const QSignalBlocker shown(optAutoCheck[schedule.option]);
        optAutoCheck[schedule.option]->setChecked(true);
    }
    if (schedule.option == UpdateSchedule::WindowSchedule::EveryDays)
        txtDays->setText(QString::number(schedule.days));
    // When the schedule reports a value to write, the stored ChkFreq is replaced by it.
    if (schedule.writeFreq)
        s.SaveSetting(CommonTexts::MainSection, QStringLiteral("ChkFreq"), *schedule.writeFreq);
    sAccessType = schedule.accessType;
    if (serverSet()) {
        QString last = s.GetSetting(CommonTexts::MainSection, QStringLiteral("ChkLast"), QStringLiteral("0"));
        // A stored "0" means no day yet: today is stored and shown as the last check.
        if (last == QLatin1String("0")) {
            last = UpdateSchedule::storedDay(m_ctx.today());
            s.SaveSetting(CommonTexts::MainSection, QStringLiteral("ChkLast"), last);
        }
        lblLastCheck->setText(kLastCheck + last);
        lblUpdateStatus->setText(QStringLiteral("Morvane Installed Version  :  ") + m_ctx.version);
    } else {
        lblUpdateStatus->setText(noServerText());
    }
    // Cleared after every setter above so a freshly loaded window counts as unchanged when the
    // Idle stage applies the rules.
    m_scheduleChanged = false;
    setStage(UpdateWindowRules::Stage::Idle);
    m_loading = false;
}

void frmCheckUpdate::setStage(UpdateWindowRules::Stage stage)
{
    m_stage = stage;
    applyRules();
}

// The only place that shows, hides, enables and captions the controls; it reads the checked state
// of the every-days option and m_scheduleChanged each time.
void frmCheckUpdate::applyRules()
{
    const auto c = UpdateWindowRules::controls(m_stage, optAutoCheck[1]->isChecked(), m_scheduleChanged);
    cmdCheckUpdate->setVisible(c.checkShown);
    cmdCheckUpdate->setEnabled(c.checkEnabled);
    cmdDownload->setVisible(c.downloadShown);
    cmdDownload->setEnabled(c.downloadEnabled);
    cmdShowDetails->setVisible(c.detailsShown);
    cmdShowDetails->setEnabled(c.detailsEnabled);
    prgUpdateDown->setVisible(c.progressShown);
    // No date of a check that could never run.
    lblLastCheck->setVisible(c.lastCheckShown && serverSet());
    lblSavedTo->setVisible(c.savedShown);
    for (QRadioButton *o : optAutoCheck)
        o->setEnabled(c.scheduleEnabled);
    // The day box becomes read-only, not disabled, while days cannot be changed.
    txtDays->setReadOnly(!c.daysEnabled);
    udbDaysUp->setEnabled(c.daysEnabled);
    udbDaysDown->setEnabled(c.daysEnabled);
    cmdQuitUpdate->setText(c.quitCaption);
}

// Keeps the whole record and copies its setup file, title and details into the fields the download
// and Details window use, then switches to Offered so the controls are recomputed.
void frmCheckUpdate::offerRelease(const VersionRecord &record)
{
    m_record = record;
    sUpdateFile = record.setupFile;
    sUpdtTitle = record.title;
    sUpdtDetail = record.details;
    setStage(UpdateWindowRules::Stage::Offered);
}

// Gives -1 when no option is checked; optAutoCheck_Click then stores nothing and marks no change.
int frmCheckUpdate::chosenOption() const
{
    for (int i = 0; i < 3; ++i)
        if (optAutoCheck[i]->isChecked())
            return i;
    return -1;
}

// Stores the day count as ChkFreq and builds the access type from it: "30" gives "ManEvery30".
void frmCheckUpdate::storeDays(const QString &days)
{
    m_ctx.settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("ChkFreq"), days);
    sAccessType = QStringLiteral("ManEvery") + days;
}

void frmCheckUpdate::optAutoCheck_Click(int)
{
    if (m_loading)
        return;
    Settings &s = m_ctx.settings;
    switch (chosenOption()) {
    case 0:
        s.SaveSetting(CommonTexts::MainSection, QStringLiteral("ChkFreq"), QStringLiteral("Start"));
        sAccessType = QStringLiteral("ManStart");
        break;
    case 1:
        // An unusable box text stores 30 days.
        storeDays(UpdateSchedule::clampDays(txtDays->text()).value_or(QStringLiteral("30")));
        break;
    case 2:
        s.SaveSetting(CommonTexts::MainSection, QStringLiteral("ChkFreq"), QStringLiteral("Never"));
        sAccessType = QStringLiteral("ManNever");
        break;
    default:
        return;
    }
    m_scheduleChanged = true;
    applyRules();
}

// When clampDays returns a text other than the typed one, the box is rewritten to it. The day
// count is stored only while the every-days option is chosen, but any usable text marks the
// schedule as changed.
void frmCheckUpdate::txtDays_Change()
{
    // Text that is no whole number (an empty box while typing) is not stored.
    const auto days = UpdateSchedule::clampDays(txtDays->text());
    if (!days)
        return;
    if (*days != txtDays->text())
        txtDays->setText(*days);
    if (optAutoCheck[1]->isChecked())
        storeDays(*days);
    m_scheduleChanged = true;
    applyRules();
}

void frmCheckUpdate::udbDays_Change(int step)
{
    // The step starts from the usable box value, or from 30 when there is none, and stays within 1
    // to 99: "99" plus one stays 99, "1" minus one stays 1, and an unusable text goes to 31 or 29.
    const int now = UpdateSchedule::clampDays(txtDays->text()).value_or(QStringLiteral("30")).toInt();
    txtDays->setText(QString::number(std::clamp(now + step, 1, 99)));
    if (optAutoCheck[1]->isChecked())
        storeDays(txtDays->text());
    m_scheduleChanged = true;
    applyRules();
}

void frmCheckUpdate::cmdQuitUpdate_Click()
{
    // While downloading, Close cancels instead: the window stays open, the flag is set and the
    // running download is asked to stop.
    if (m_stage == UpdateWindowRules::Stage::Downloading) {
        lblUpdateStatus->setText(QStringLiteral("Download Cancelled "));
        bDownCancel = true;
        if (m_download)
            m_download->cancel();
        return;
    }
    closeWindow();
}

void frmCheckUpdate::closeWindow()
{
    // Marks the close as the window's own before close() runs closeEvent.
    m_closing = true;
    close();
}

void frmCheckUpdate::closeEvent(QCloseEvent *event)
{
    // The last usable day count is saved on close even if it was never stored while typing.
    if (optAutoCheck[1]->isChecked())
        if (const auto days = UpdateSchedule::clampDays(txtDays->text()))
            m_ctx.settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("ChkFreq"), *days);
    // A running check or download ends with the window: its transfer is stopped and its partial file removed. While
    // a box of the window is open, its handler may be one of theirs: they end with the window once it has returned.
    if (!OpenMessages::of(this).any()) {
        m_check.reset();
        m_download.reset();
    }
    m_linkHold.release();
    m_holdTimer->stop();
    if (m_status)
        m_status->close();
    QDialog::closeEvent(event);
    // After the base handler has accepted the close; a close box that answers Details and Close is
    // set up in keyPressEvent.
    deleteOnCloseAfterMessages(this);
    m_ctx.mainWindow.activateWindow();
    m_ctx.mainWindow.raise();
}

void frmCheckUpdate::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape answers Details, as the window's cancel button; while Details is not offered it is Close.
        if (cmdShowDetails->isVisible() && cmdShowDetails->isEnabled())
            cmdShowDetails_Click();
        else if (cmdQuitUpdate->isVisible() && cmdQuitUpdate->isEnabled())
            cmdQuitUpdate->click();
        return;
    }
    // Other keys go to the main window first; a key it takes never reaches the dialog.
    if (MainWindowHost::passDialogKey(&m_ctx.mainWindow, event->key()))
        return;
    QDialog::keyPressEvent(event);
}

void frmCheckUpdate::mousePressEvent(QMouseEvent *event)
{
    // Only Shift, Alt and Control are compared, so other modifiers held with them do not matter.
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    if (event->button() != Qt::RightButton || mods != (Qt::ShiftModifier | Qt::AltModifier)) {
        QDialog::mousePressEvent(event);
        return;
    }
    // A second Shift+Alt right-click drops the pointer and leaves the status window open, so the
    // next one opens a new window.
    if (m_status) {
        m_status = nullptr; // it stays where it is
        return;
    }
    m_status = new frmChkUpdtStatus(this);
    // Opens at the window's left edge, 3060 / 15 = 204 pixels below its top.
    m_status->move(geometry().left(), geometry().top() + 3060 / 15);
    m_status->show();
}

// The status label and Announcer::say both get the same line.
void frmCheckUpdate::showResult(const QString &line)
{
    lblUpdateStatus->setText(line);
    Announcer::say(lblUpdateStatus, line);
}

void frmCheckUpdate::holdThenClose(const QString &line)
{
    showResult(line);
    // The window closes by itself once the hold interval from the context's timings has passed.
    m_holdTimer->start(Intervals::of(m_ctx.timings.hold));
}

void frmCheckUpdate::stampLastCheck()
{
    // Called only after a check that reached a verdict, so a failed check keeps the earlier day;
    // the shown last-check line is not refreshed here.
    m_ctx.settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("ChkLast"), UpdateSchedule::storedDay(m_ctx.today()));
}

// Reads the settings each time, so a server added while the window is open counts at the next
// check.
bool frmCheckUpdate::serverSet() const { return UpdateServer::fromSettings(m_ctx.settings).configured(); }

QString frmCheckUpdate::noServerText() const
{
    return QStringLiteral("No update server is set, so Morvane cannot check for updates. To set one, add the line "
                          "Server=<host name> under [Update] in ") +
           QDir::toNativeSeparators(m_ctx.settings.FileName());
}

void frmCheckUpdate::cmdCheckUpdate_Click()
{
    // A second click while a check is running does nothing.
    if (m_check && m_check->running())
        return;
    if (m_status)
        m_status->raise();
    if (!serverSet()) {
        // Nothing to check against: say where to set a server, and ask nothing.
        showResult(noServerText());
        applyRules();
        emit stepEnded();
        return;
    }
    // The query may be absent; the first status line depends on whether there is one.
    const std::optional<QString> query = m_ctx.agreedCheckLogQuery(messages(), sAccessType);
    setStage(UpdateWindowRules::Stage::Checking);
    lblUpdateStatus->setText(query ? QStringLiteral("Attempting to connect . . . ")
                                   : QStringLiteral("Checking for a new version of Morvane"));
    // A new check replaces any finished one, and its signals are connected before start so no
    // outcome is missed.
    m_check = std::make_unique<VersionCheck>(m_ctx.network, m_ctx.timings);
    connect(m_check.get(), &VersionCheck::reached, this,
            [this] { lblUpdateStatus->setText(QStringLiteral("Checking for a new version of Morvane")); });
    connect(m_check.get(), &VersionCheck::finished, this, [this](const VersionCheck::Outcome &o) {
        if (!o.detail.isEmpty())
            m_ctx.state.log.write(QStringLiteral("UpdateCheck ") + o.detail);
        switch (o.result) {
        case VersionCheck::Result::NotConfigured:
            setStage(UpdateWindowRules::Stage::Idle);
            showResult(noServerText());
            break;
        case VersionCheck::Result::Unreachable:
            holdThenClose(kUnable);
            break;
        case VersionCheck::Result::ConnectionFailed:
            holdThenClose(kUnable + QLatin1Char(' '));
            break;
        case VersionCheck::Result::FetchFailed:
            setStage(UpdateWindowRules::Stage::Idle);
            showResult(kUnable + QLatin1Char(' '));
            break;
        case VersionCheck::Result::Malformed:
            // A record that names no release is not compared.
            setStage(UpdateWindowRules::Stage::Idle);
            showResult(QStringLiteral("The version record could not be read"));
            break;
        case VersionCheck::Result::Newer:
            // Only a newer release goes through offerRelease; every other outcome that keeps the
            // window open returns to Idle.
            offerRelease(o.record);
            showResult(QStringLiteral("A new version of Morvane is available !"));
            stampLastCheck();
            break;
        case VersionCheck::Result::UpToDate:
            setStage(UpdateWindowRules::Stage::Idle);
            showResult(QStringLiteral("You have the latest version of Morvane"));
            stampLastCheck();
            break;
        }
        // Every outcome, including the ones that close after a hold, ends with stepEnded.
        emit stepEnded();
    });
    // A version that does not parse is compared as a default ReleaseVersion.
    const auto running = ReleaseVersion::parse(m_ctx.version);
    m_check->start(UpdateServer::fromSettings(m_ctx.settings), query, running.value_or(ReleaseVersion()));
}

// The Details window opened last, as stored by cmdShowDetails_Click.
frmCheckDetails *frmCheckUpdate::details() const { return m_details; }

void frmCheckUpdate::cmdShowDetails_Click()
{
    // Each click opens a new Details window over this one, showing the title and notes stored by
    // offerRelease, or empty ones before any release.
    auto *d = new frmCheckDetails(sUpdtTitle, sUpdtDetail, this);
    m_details = d;
    d->show();
}
