#include "ncedata/frmNCESelCab.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "core/MainWindowHost.h"
#include "ncedata/CabRangeRules.h"
#include "platform/EntryGuard.h"
#include "platform/MessageService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmNCESelCab::frmNCESelCab(MessageService &messages, QWidget *parent) : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("frmNCESelCab"));
    setWindowTitle(QStringLiteral("NCE Cab Range Select"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::CabRange);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *outer = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("Select set of up to eight (8) Handheld Cabs for which to back up current "
                                            "parameters and loco allocations"),
                             this);
    intro->setObjectName(QStringLiteral("lblCabRangeSel"));
    intro->setWordWrap(true);
    outer->addWidget(intro);
    auto *grid = new QGridLayout;
    auto box = [this](const QString &name, const QString &text) {
        auto *b = new QLineEdit(text, this);
        b->setObjectName(name);
        b->setToolTip(QStringLiteral("01 - 63"));
        b->setMaxLength(3);
        b->setFixedWidth(40);
        b->installEventFilter(this);
        new EntryGuard(b, [this]() -> MessageService & { return m_messages; });
        return b;
    };
    m_txtFirst = box(QStringLiteral("txtFirstCab"), QStringLiteral("02"));
    m_txtLast = box(QStringLiteral("txtLastCab"), QStringLiteral("09"));
    auto *lblFirst = new QLabel(QStringLiteral("First Cab Address"), this);
    lblFirst->setObjectName(QStringLiteral("lblFirstCab"));
    auto *lblLast = new QLabel(QStringLiteral("Last Cab Address"), this);
    lblLast->setObjectName(QStringLiteral("lblLastCab"));
    lblFirst->setBuddy(m_txtFirst);
    lblLast->setBuddy(m_txtLast);
    grid->addWidget(lblFirst, 0, 0);
    grid->addWidget(m_txtFirst, 0, 1);
    grid->addWidget(lblLast, 1, 0);
    grid->addWidget(m_txtLast, 1, 1);
    outer->addLayout(grid);
    auto *row = new QHBoxLayout;
    auto *backUp = new QPushButton(QStringLiteral("Back Up"), this);
    backUp->setObjectName(QStringLiteral("cmdCabSelOK"));
    backUp->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCabSelQuit"));
    row->addWidget(backUp);
    row->addWidget(cancel);
    outer->addLayout(row);
    connect(backUp, &QPushButton::clicked, this, &frmNCESelCab::cmdCabSelOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmNCESelCab::cmdCabSelQuit_Click);
}

bool frmNCESelCab::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box || (box != m_txtFirst && box != m_txtLast))
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        box->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
        // After Qt's own handling of the focus, which would place the caret.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
        break;
    case QEvent::FocusOut:
        if (EntryGuard::of(box)->typed())
            leave(box);
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (EntryGuard::of(box)->typed())
                leave(box);
            return false; // the default button still answers Enter
        }
        // A key with Ctrl or Alt is a command (select all, paste, undo) and passes.
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const QString t = key->text();
        if (!command && !t.isEmpty() && t.at(0).unicode() >= 32 && !t.at(0).isDigit())
            return true;
        break;
    }
    case QEvent::KeyRelease: {
        // Only what the user typed is rewritten as it is typed.
        EntryGuard *guard = EntryGuard::of(box);
        if (!guard->typed())
            break;
        // A rewritten text gets the caret at its end; a release that changed nothing (Shift, Ctrl+A) keeps the
        // selection it made.
        const QString t = cabrange::afterKeyRelease(box->text());
        if (t != box->text()) {
            box->setText(t);
            guard->keepTyped(t);
            box->setCursorPosition(int(t.size()));
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmNCESelCab::keyPressEvent(QKeyEvent *event)
{
    if (MainWindowHost::passDialogKey(parentWidget(), event->key()))
        return;
    QDialog::keyPressEvent(event);
}

void frmNCESelCab::leave(QLineEdit *box) { box->setText(cabrange::afterLeaving(box->text(), box == m_txtFirst)); }

void frmNCESelCab::refuse(QLineEdit *box, const QString &message, const QString &text)
{
    // The box shows the correction at once; one message follows once this handler has returned, and then the
    // box has the focus with its text selected.
    EntryGuard::of(box)->refuse(message, text);
}

void frmNCESelCab::cmdCabSelOK_Click()
{
    leave(m_txtFirst);
    leave(m_txtLast);
    const auto refusal = cabrange::check(m_txtFirst->text(), m_txtLast->text());
    if (refusal && refusal->firstBox) {
        refuse(m_txtFirst, refusal->message, refusal->correction);
        return;
    }
    m_first = m_txtFirst->text();
    if (refusal) {
        refuse(m_txtLast, refusal->message, refusal->correction);
        return;
    }
    m_last = m_txtLast->text();
    accept();
}

void frmNCESelCab::cmdCabSelQuit_Click() { reject(); }

void frmNCESelCab::reject()
{
    m_first = m_last = QStringLiteral("00");
    QDialog::reject();
}
