/*
 * frmLocoTrack is a dialog for tracking a locomotive through numbered blocks; a model holds the
 * data and the rules. The form places its widgets in design units, copies the boxes into the model
 * before each decision and shows the model's refusals and questions through ask. The block box is
 * checked as it is typed, on Return and when focus leaves it. Track Loco and Stop Track both end
 * by raising the owner and closing. Deletion waits until no message box is open on the window.
 */
#include "operate/frmLocoTrack.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "platform/DesignLayout.h"
#include "platform/EntryGuard.h"
#include "platform/MessageService.h"
#include "platform/OpenMessages.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

frmLocoTrack::frmLocoTrack(OperateHost &host, MorvaneState &state, MessageService &messages, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_model(host, state),
      m_messages(messages)
{
    setWindowTitle(QStringLiteral("Loco Tracking Setup"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::LocoTracking);
    auto &layout = *new DesignLayout(this, DesignLayout::insideOf({4230, 2295}));
    QFont bold = font();
    bold.setBold(true);
    m_addressLabel = new QLabel(QStringLiteral("Consist Address"), this);
    layout.place(m_addressLabel, 120, 150, 1440, 255);
    m_addressLabel->setFont(bold);
    m_address = new QLineEdit(QStringLiteral("0000"), this);
    layout.place(m_address, 1530, 120, 480, 285);
    m_address->setAlignment(Qt::AlignRight);
    m_currLabel = new QLabel(QStringLiteral("Current Block No."), this);
    layout.place(m_currLabel, 2100, 150, 1560, 255);
    m_currLabel->setFont(bold);
    m_current = new QLineEdit(QStringLiteral("0000"), this);
    layout.place(m_current, 3630, 120, 480, 285);
    m_current->setAlignment(Qt::AlignRight);
    m_current->setReadOnly(true);
    m_addressLabel->setBuddy(m_address);
    m_currLabel->setBuddy(m_current);
    m_desc = new QLineEdit(QStringLiteral("Selected Item"), this);
    layout.place(m_desc, 120, 480, 3990, 285);
    m_desc->setAccessibleName(QStringLiteral("Selected Item"));
    auto *occ = new QLabel(QStringLiteral("Occupied Block Number"), this);
    layout.place(occ, 120, 900, 2100, 255);
    occ->setFont(bold);
    m_block = new QLineEdit(QStringLiteral("1-2047"), this);
    layout.place(m_block, 2310, 870, 630, 285);
    m_block->setAlignment(Qt::AlignRight);
    // The form filters the block box's events itself, so eventFilter can check each entry.
    m_block->installEventFilter(this);
    occ->setBuddy(m_block);
    // EntryGuard's messages go through ask, so they also hold the window open.
    new EntryGuard(m_block, [this](const QString &text, const QString &title) {
        ask(text, Msg::OKOnly | Msg::Exclamation, title);
    });
    auto *name = new QLabel(QStringLiteral("Name"), this);
    layout.place(name, 120, 1260, 1080, 255);
    name->setFont(bold);
    m_name = new QLineEdit(QStringLiteral("Block Description"), this);
    layout.place(m_name, 720, 1230, 2220, 285);
    m_name->setToolTip(QStringLiteral("Add Name for this Block"));
    name->setBuddy(m_name);
    auto *dirn = new QGroupBox(QStringLiteral("Forward Direction"), this);
    layout.place(dirn, 720, 1590, 2230, 600);
    dirn->setFont(bold);
    auto &dirnLayout = *new DesignLayout(dirn);
    m_west = new QRadioButton(QStringLiteral("West"), dirn);
    dirnLayout.place(m_west, 120, 240, 1000, 255);
    m_east = new QRadioButton(QStringLiteral("East"), dirn);
    dirnLayout.place(m_east, 1260, 240, 900, 255);
    m_east->setChecked(true);
    auto *track = new QPushButton(QStringLiteral("Track Loco"), this);
    layout.place(track, 3120, 870, 990, 360);
    connect(track, &QPushButton::clicked, this, &frmLocoTrack::cmdTrackLoco_Click);
    m_stop = new QPushButton(QStringLiteral("Stop Track"), this);
    layout.place(m_stop, 3120, 1350, 990, 360);
    connect(m_stop, &QPushButton::clicked, this, &frmLocoTrack::cmdStopTrack_Click);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    layout.place(cancel, 3120, 1830, 990, 360);
    connect(cancel, &QPushButton::clicked, this, &frmLocoTrack::backToMain);

    // The model is loaded before fill copies it into the widgets.
    m_model.load();
    fill();
}

void frmLocoTrack::fill()
{
    m_addressLabel->setText(m_model.addressLabel());
    m_address->setText(m_model.addressText());
    m_desc->setText(m_model.description());
    // A current block of 0 means none is tracked, so its label and box are disabled.
    const bool tracked = m_model.currentBlock() != 0;
    m_currLabel->setEnabled(tracked);
    m_current->setEnabled(tracked);
    m_current->setText(m_model.currentBlockText());
    (m_model.facingWest() ? m_west : m_east)->setChecked(true);
    m_stop->setEnabled(m_model.stopEnabled());
}

Msg::Answer frmLocoTrack::ask(const QString &text, Msg::Style style, const QString &title)
{
    // The window stays while the box runs its own loop: a close meanwhile frees it only once the box has returned.
    const OpenMessages::Hold hold(OpenMessages::of(this));
    return m_messages.MsgBoxCentre(text, style, title);
}

void frmLocoTrack::showMessage(const std::optional<LocoTrackModel::Message> &m)
{
    if (m)
        ask(m->text, Msg::OKOnly | Msg::Exclamation, m->title);
}

void frmLocoTrack::blockCheck(bool leaving)
{
    EntryGuard *guard = EntryGuard::of(m_block);
    // Nothing is checked unless the guard saw typing.
    if (!guard->typed())
        return;
    m_model.setBlockText(m_block->text());
    // Leaving (Return or focus out) runs the full validation; a key release runs the lighter
    // key-up check.
    const auto msg = leaving ? m_model.validateBlock() : m_model.blockKeyUp();
    if (msg) {
        // A refusal resets the box to the model's text. Otherwise the model's tidied text replaces
        // the box, and while typing the guard takes it as typed and the cursor goes to the end.
        guard->refuse(msg->text, m_model.blockText(), msg->title, EntryGuard::Reset::Shown);
    } else if (m_block->text() != m_model.blockText()) {
        m_block->setText(m_model.blockText());
        if (!leaving) {
            guard->keepTyped(m_block->text());
            m_block->end(false);
        }
    }
    // The name box always follows the model, refused or not.
    m_name->setText(m_model.blockName());
}

void frmLocoTrack::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // deleteLater waits for the message boxes that ask holds open, so a box never returns into a
    // freed window.
    if (event->isAccepted())
        OpenMessages::of(this).whenNone([this] { deleteLater(); });
}

bool frmLocoTrack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_block)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::MouseButtonRelease:
        m_model.setBlockText(m_block->text());
        // A focus or click loads the model's focus text. selectAll is queued so it runs after the
        // line edit has handled the event itself.
        m_model.blockFocus();
        m_block->setText(m_model.blockText());
        m_block->setStyleSheet(QStringLiteral("background-color: white;"));
        QMetaObject::invokeMethod(m_block, &QLineEdit::selectAll, Qt::QueuedConnection);
        break;
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        // Return and Enter validate and are consumed, so the dialog does not see them.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            blockCheck(true);
            return true;
        }
        const QString t = k->text();
        // Characters the model rejects are swallowed; keys with no text, such as arrows, pass
        // through.
        if (!t.isEmpty() && !LocoTrackModel::blockCharAllowed(t.at(0)))
            return true;
        break;
    }
    case QEvent::KeyRelease:
        blockCheck(false);
        break;
    case QEvent::FocusOut:
        blockCheck(true);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmLocoTrack::cmdTrackLoco_Click()
{
    // All three entries go to the model before any of its checks.
    m_model.setBlockText(m_block->text());
    m_model.setAddressText(m_address->text());
    m_model.setFacingWest(m_west->isChecked());
    // A refusal ends the click; then an optional replace question and the confirmation follow, and
    // any answer but Yes leaves the dialog open.
    if (const auto refusal = m_model.trackRefusal()) {
        showMessage(refusal);
        return;
    }
    if (const auto q = m_model.replaceQuestion()) {
        if (ask(q->text, Msg::YesNo | Msg::Exclamation, q->title) != Msg::Yes)
            return;
    }
    const auto confirm = m_model.confirmQuestion();
    if (ask(confirm.text, Msg::YesNo | Msg::Question, confirm.title) != Msg::Yes)
        return;
    m_model.track();
    backToMain();
}

void frmLocoTrack::cmdStopTrack_Click()
{
    // Only the address is passed to the model before stopping.
    m_model.setAddressText(m_address->text());
    const auto q = m_model.stopQuestion();
    if (ask(q.text, Msg::YesNo | Msg::Question, q.title) != Msg::Yes)
        return;
    m_model.stopTracking();
    backToMain();
}

void frmLocoTrack::backToMain()
{
    if (QWidget *owner = parentWidget()) {
        // The owner is brought forward before this window closes.
        owner->raise();
        owner->activateWindow();
    }
    close();
}
