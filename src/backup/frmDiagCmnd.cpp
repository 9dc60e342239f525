/*
 * Builds the command log window from two fixed-width lists stacked in one column, only one visible
 * at a time, switched by two radio buttons. Both lists are first filled from a snapshot of the
 * CommandLog, and signals from the log then keep them current: new activity lines are appended, a
 * trim rebuilds the activity list, and queue lines are written into the row of their slot. Save
 * reads its lines from the log, not from the widgets, picks the folder and file name, and stores
 * the folder under Main/LastBackDir for the next save.
 */
#include "backup/frmDiagCmnd.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "platform/FileDialogs.h"
#include "backup/LogFile.h"
#include "core/CommandLog.h"
#include "core/MorvaneState.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmDiagCmnd::frmDiagCmnd(CommandLog &log, MorvaneState &state, Settings &settings, MessageService &messages,
                         QWidget *parent)
    : QDialog(parent), m_log(log), m_ms(state), m_settings(settings), m_messages(messages)
{
    setObjectName(QStringLiteral("frmDiagCmnd"));
    setWindowTitle(QStringLiteral("Diagnostics - Command Log"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::CommandLog);
    // Help comes from the help context set just above, so the title bar's context-help button is
    // removed.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(480, 528);
    auto *column = new QVBoxLayout(this);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_activity = new QListWidget(this);
    m_activity->setObjectName(QStringLiteral("lstCmndLog"));
    m_activity->setAccessibleName(QStringLiteral("Command Activity"));
    m_activity->setFont(fixed);
    m_activity->addItems(log.activity());
    m_queue = new QListWidget(this);
    m_queue->setObjectName(QStringLiteral("lstCmndQueue"));
    m_queue->setAccessibleName(QStringLiteral("Command Queue"));
    m_queue->setFont(fixed);
    m_queue->addItems(log.queueView());
    // The Queue list starts hidden to match the Activity button, which is checked below.
    m_queue->hide();
    column->addWidget(m_activity, 1);
    column->addWidget(m_queue, 1);
    auto *row = new QHBoxLayout;
    m_optActivity = new QRadioButton(QStringLiteral("Activity"), this);
    m_optActivity->setObjectName(QStringLiteral("optList0"));
    // The toggled signals are connected only further down, so this initial check calls no handler;
    // the visibility set above stands in for it.
    m_optActivity->setChecked(true);
    m_optQueue = new QRadioButton(QStringLiteral("Queue"), this);
    m_optQueue->setObjectName(QStringLiteral("optList1"));
    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    row->addWidget(m_optActivity);
    row->addWidget(m_optQueue);
    row->addStretch(1);
    row->addWidget(save);
    row->addWidget(close);
    column->addLayout(row);
    // The two buttons share a parent and are auto-exclusive, so each switch emits toggled twice,
    // false for the button left and true for the one chosen; only the true one acts.
    connect(m_optActivity, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            showList(0);
    });
    connect(m_optQueue, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            showList(1);
    });
    connect(save, &QPushButton::clicked, this, &frmDiagCmnd::cmdSave_Click);
    // Close only hides, so the window and its connections to the log stay alive.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);

    // The lists follow the log while the window exists, shown or not.
    connect(&log, &CommandLog::activityAdded, this, [this](const QString &line) {
        m_activity->addItem(line);
        // Selecting the last row scrolls the list to the newest line.
        m_activity->setCurrentRow(m_activity->count() - 1);
    });
    connect(&log, &CommandLog::activityTrimmed, this, [this] {
        // The signal carries no count of removed lines, so the list is rebuilt from the log rather
        // than trimmed row by row.
        m_activity->clear();
        m_activity->addItems(m_log.activity());
    });
    connect(&log, &CommandLog::queueLineSet, this, [this](int index, const QString &line) {
        // Missing rows are padded with empty ones so the slot's row exists; for example, index 3
        // on a one-row list adds rows 1, 2 and 3 and then sets row 3. Rows are never removed here.
        while (m_queue->count() <= index)
            m_queue->addItem(QString());
        m_queue->item(index)->setText(line);
    });
}

void frmDiagCmnd::showList(int index)
{
    // Index 0 shows Activity; any other index shows Queue.
    m_activity->setVisible(index == 0);
    m_queue->setVisible(index != 0);
}

void frmDiagCmnd::reject() { hide(); }

void frmDiagCmnd::cmdSave_Click()
{
    const bool activity = m_optActivity->isChecked();
    // The text is taken before the dialog opens: lines added meanwhile are not saved. Each line ends with CR LF.
    QString text;
    for (const QString &line : activity ? m_log.activity() : m_log.queueView())
        text += line + QStringLiteral("\r\n");
    SaveRequest req;
    req.title = QStringLiteral("Save Command Log");
    // When no folder has been stored yet, the dialog starts in sItemListDir.
    req.initialDir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), m_ms.sItemListDir);
    req.filter = QStringLiteral("Log Files (Plain Text) (*.log)|*.log|Plain Text Files (*.txt)|*.txt");
    req.defaultExt = QStringLiteral("log");
    // The file name prefix follows the list being saved.
    req.fileName = backup::logFileName(activity ? QStringLiteral("CommandLog-") : QStringLiteral("CommandQueue-"));
    const QString path = FileDialogs::savePath(*this, req);
    // An empty path ends the method with nothing written and no folder stored.
    if (path.isEmpty())
        return;
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), QFileInfo(path).absolutePath());
    // One more CR LF ends the file.
    const QString error = backup::saveLogText(path, text);
    // An empty error string means the file was written.
    if (!error.isEmpty())
        m_messages.MsgBoxCentre(error, Msg::Exclamation, QStringLiteral("Save Error"));
}
