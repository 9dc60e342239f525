/*
 * Builds the raw command window. Every edit of the entry box is filtered down to upper-case hex
 * digits and capped at 44 of them. When the box is left, or Send is pressed, its text is run
 * through backup::buildRawCommand and kept in m_cmndHex, which the event filter puts back whenever
 * the box is entered again. Send emits sendCommand only for a command that builds without error.
 * The owner then feeds back showSent and showReply: the response line shows the latest record, and
 * the list gathers reply lines unless Hold List is checked. Cancel, Escape and the close box hide
 * the window and emit closed.
 */
#include "backup/frmNCECommand.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "backup/RawCommand.h"
#include "core/MainWindowHost.h"
#include "platform/MessageService.h"
#include "platform/OpenMessages.h"

#include <QCheckBox>
#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFocusEvent>
#include <QTimer>
#include <QVBoxLayout>

frmNCECommand::frmNCECommand(MessageService &messages, QWidget *parent) : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("frmNCECommand"));
    setProperty("Tag", QStringLiteral("NCEPowerProCommand"));
    setWindowTitle(QStringLiteral("NCE Power Pro - USB Interface Command"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::RawCommand);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *column = new QVBoxLayout(this);
    column->addWidget(new QLabel(
        QStringLiteral("Enter Binary Command for NCE PowerPro or USB Interface as string of hex characters (0 - F)"),
        this));
    column->addWidget(new QLabel(
        QStringLiteral("Format is <Command Length><Response Length> <Command><Parameter Bytes - if any>"), this));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_entry = new QPlainTextEdit(this);
    m_entry->setObjectName(QStringLiteral("txtBinCmnd"));
    m_entry->setPlaceholderText(QStringLiteral("Command"));
    m_entry->setAccessibleName(QStringLiteral("Binary Command"));
    m_entry->setFont(fixed);
    m_entry->setMaximumHeight(60);
    // With this set, Tab moves focus instead of inserting a tab character.
    m_entry->setTabChangesFocus(true);
    // Leaving the box for another control of the window takes what it holds as the command entered. However the
    // box is entered again (a click places the caret first, hence after the event), it shows the last command
    // entered, whole and selected: a command typed replaces it instead of joining its bytes, and an emptied box gets
    // it back. Both are done in the event filter below.
    // Enter in the box is Send, the window's default button, as in any one-line entry.
    m_entry->installEventFilter(this);
    // This runs on every change, typed or pasted; for example, pasting "1a-2b" leaves "1A2B" in
    // the box.
    connect(m_entry, &QPlainTextEdit::textChanged, this, [this] {
        // Hex digits only, upper case, at most 44.
        const QString typed = m_entry->toPlainText();
        QString clean;
        for (QChar c : typed) {
            const QChar u = c.toUpper();
            if ((u >= QLatin1Char('0') && u <= QLatin1Char('9')) || (u >= QLatin1Char('A') && u <= QLatin1Char('F')))
                clean += u;
        }
        bool tooLong = false;
        if (clean.size() > 44) {
            clean.truncate(44);
            tooLong = true;
        }
        // The box is rewritten only when the filter changed something, and the blocker keeps that
        // rewrite from running this handler again. The caret is then moved to the end so typing
        // continues after the text.
        if (clean != typed) {
            const QSignalBlocker block(m_entry);
            m_entry->setPlainText(clean);
            m_entry->moveCursor(QTextCursor::End);
        }
        if (tooLong)
            tooLongLater();
    });
    column->addWidget(m_entry);
    auto *send = new QPushButton(QStringLiteral("Send"), this);
    send->setObjectName(QStringLiteral("cmdSend"));
    send->setDefault(true);
    column->addWidget(send);
    column->addWidget(new QLabel(QStringLiteral("Response from NCE PowerPro or USB Interface"), this));
    m_response = new QLineEdit(QStringLiteral("Response"), this);
    m_response->setObjectName(QStringLiteral("txtResponse"));
    m_response->setAccessibleName(QStringLiteral("Response"));
    m_response->setReadOnly(true);
    m_response->setFont(fixed);
    column->addWidget(m_response);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstResponse"));
    m_list->setAccessibleName(QStringLiteral("Responses"));
    m_list->setFont(fixed);
    column->addWidget(m_list, 1);
    auto *row = new QHBoxLayout;
    m_hold = new QCheckBox(QStringLiteral("Hold List"), this);
    m_hold->setObjectName(QStringLiteral("chkHold"));
    auto *exit = new QPushButton(QStringLiteral("Cancel"), this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    row->addWidget(m_hold);
    row->addStretch(1);
    row->addWidget(exit);
    column->addLayout(row);
    resize(560, 420);
    connect(send, &QPushButton::clicked, this, &frmNCECommand::cmdSend_Click);
    connect(exit, &QPushButton::clicked, this, &frmNCECommand::cmdExit_Click);
}

bool frmNCECommand::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_entry && event->type() == QEvent::FocusOut) {
        // Losing focus because the window was deactivated or a popup opened does not leave the box
        // for another control, so the entry is not taken then.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            takeEntry();
    }
    if (watched == m_entry && event->type() == QEvent::FocusIn) {
        // Nothing is restored until a command has been entered. After that, an emptied box or a
        // box holding other text gets the last command back.
        if (!m_cmndHex.isEmpty() && m_entry->toPlainText() != m_cmndHex)
            m_entry->setPlainText(m_cmndHex);
        // The selection may run after focus has moved on, so it acts only if the box still has
        // focus.
        QTimer::singleShot(0, m_entry, [entry = m_entry] {
            if (entry->hasFocus())
                entry->selectAll();
        });
    }
    if (watched == m_entry && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Send is clicked only when present and enabled. The key is consumed either way, so no
            // line break enters the box.
            if (auto *send = findChild<QPushButton *>(QStringLiteral("cmdSend")); send && send->isEnabled())
                send->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmNCECommand::takeEntry()
{
    const QString typed = m_entry->toPlainText().trimmed();
    // Empty text keeps the previous command in m_cmndHex.
    if (typed.isEmpty())
        return;
    const RawCommand cmd = backup::buildRawCommand(typed);
    // When the build yields no hex digits, the typed text itself is kept.
    m_cmndHex = cmd.hex.isEmpty() ? typed : cmd.hex;
}

void frmNCECommand::cmdSend_Click()
{
    // Enter reaches this method with focus still in the box, so the entry is taken here and
    // m_cmndHex matches what is sent.
    takeEntry();
    const RawCommand cmd = backup::buildRawCommand(m_entry->toPlainText());
    if (!cmd.ok()) {
        // Nothing goes to the server: a wrong count would send fewer bytes than typed, or bytes not typed.
        const OpenMessages::Hold hold(OpenMessages::of(this));
        m_messages.MsgBoxCentre(cmd.error, Msg::Exclamation, QStringLiteral("Entry Value Error"));
        return;
    }
    emit sendCommand(cmd.bytes);
}

void frmNCECommand::tooLongLater()
{
    // One message for the refused text, once the edit that caused it has been handled; a further refusal meanwhile
    // adds none. The window is kept until the message has returned.
    if (m_tooLongPending)
        return;
    // The flag is cleared only after the message returns, so refusals made while it is waiting add
    // no second box.
    m_tooLongPending = true;
    QTimer::singleShot(0, this, [this] {
        {
            const OpenMessages::Hold hold(OpenMessages::of(this));
            m_messages.MsgBoxCentre(QStringLiteral("Binary Command cannot exceed 22 Bytes (44 Characters)"),
                                    Msg::Exclamation, QStringLiteral("Entry Value Error"));
        }
        m_tooLongPending = false;
        // Focus and selection return to the box, so the next typing replaces the refused text.
        m_entry->setFocus();
        m_entry->selectAll();
    });
}

void frmNCECommand::showSent(const QByteArray &bytes)
{
    // Each byte is shown as its Latin-1 character followed by its hex, so bytes "AB" give "AB
    // (4142)".
    m_response->setText(QString::fromLatin1(bytes) + QStringLiteral(" (") +
                        QString::fromLatin1(bytes.toHex().toUpper()) + QStringLiteral(")"));
}

void frmNCECommand::showReply(const QString &record)
{
    // A reply brings a minimized window back and raises it, so it stays visible.
    if (isMinimized())
        showNormal();
    raise();
    m_response->setText(record);
    // With Hold List checked, the response line still updates but the list stays as it is.
    if (m_hold->isChecked())
        return;
    m_list->addItem(backup::rawReplyLine(record));
    // Past 300 rows, 100 rows are removed starting at row 1, so row 0 is kept. For example, 301
    // rows become 201: row 0 plus the newest 200. takeItem hands each item back to the caller, so
    // it is deleted here.
    if (m_list->count() > 300) {
        for (int i = 0; i < 100; ++i)
            delete m_list->takeItem(1);
    }
    m_list->setCurrentRow(m_list->count() - 1);
}

void frmNCECommand::cmdExit_Click()
{
    hide();
    // closed is emitted after the hide, so receivers see the window already hidden.
    emit closed();
}

void frmNCECommand::reject() { cmdExit_Click(); }

void frmNCECommand::keyPressEvent(QKeyEvent *event)
{
    // When MainWindowHost::passDialogKey returns true, the key goes no further. Otherwise the
    // dialog's own key handling applies, where Escape leads to reject.
    if (MainWindowHost::passDialogKey(parentWidget(), event->key()))
        return;
    QDialog::keyPressEvent(event);
}
