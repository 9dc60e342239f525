#include "operate/frmLocoTrack.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "platform/MessageService.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
QRect tw(int x, int y, int w, int h) { return QRect(x / 15, y / 15, w / 15, h / 15); }
} // namespace

frmLocoTrack::frmLocoTrack(OperateHost &host, MorvaneState &state, MessageService &messages, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_model(host, state),
      m_messages(messages)
{
    setWindowTitle(QStringLiteral("Loco Tracking Setup"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::LocoTracking);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(4230 / 15, 2295 / 15);
    QFont bold = font();
    bold.setBold(true);
    m_addressLabel = new QLabel(QStringLiteral("Consist Address"), this);
    m_addressLabel->setGeometry(tw(120, 150, 1440, 255));
    m_addressLabel->setFont(bold);
    m_address = new QLineEdit(QStringLiteral("0000"), this);
    m_address->setGeometry(tw(1530, 120, 480, 285));
    m_address->setAlignment(Qt::AlignRight);
    m_currLabel = new QLabel(QStringLiteral("Current Block No."), this);
    m_currLabel->setGeometry(tw(2100, 150, 1560, 255));
    m_currLabel->setFont(bold);
    m_current = new QLineEdit(QStringLiteral("0000"), this);
    m_current->setGeometry(tw(3630, 120, 480, 285));
    m_current->setAlignment(Qt::AlignRight);
    m_current->setReadOnly(true);
    m_desc = new QLineEdit(QStringLiteral("Selected Item"), this);
    m_desc->setGeometry(tw(120, 480, 3990, 285));
    auto *occ = new QLabel(QStringLiteral("Occupied Block Number"), this);
    occ->setGeometry(tw(120, 900, 2100, 255));
    occ->setFont(bold);
    m_block = new QLineEdit(QStringLiteral("1-2047"), this);
    m_block->setGeometry(tw(2310, 870, 630, 285));
    m_block->setAlignment(Qt::AlignRight);
    m_block->installEventFilter(this);
    auto *name = new QLabel(QStringLiteral("Name"), this);
    name->setGeometry(tw(120, 1260, 1080, 255));
    name->setFont(bold);
    m_name = new QLineEdit(QStringLiteral("Block Description"), this);
    m_name->setGeometry(tw(720, 1230, 2220, 285));
    m_name->setToolTip(QStringLiteral("Add Name for this Block"));
    auto *dirn = new QGroupBox(QStringLiteral("Forward Direction"), this);
    dirn->setGeometry(tw(720, 1590, 2230, 600));
    dirn->setFont(bold);
    m_west = new QRadioButton(QStringLiteral("West"), dirn);
    m_west->setGeometry(tw(120, 240, 1000, 255));
    m_east = new QRadioButton(QStringLiteral("East"), dirn);
    m_east->setGeometry(tw(1260, 240, 900, 255));
    m_east->setChecked(true);
    auto *track = new QPushButton(QStringLiteral("Track Loco"), this);
    track->setGeometry(tw(3120, 870, 990, 360));
    connect(track, &QPushButton::clicked, this, &frmLocoTrack::cmdTrackLoco_Click);
    m_stop = new QPushButton(QStringLiteral("Stop Track"), this);
    m_stop->setGeometry(tw(3120, 1350, 990, 360));
    connect(m_stop, &QPushButton::clicked, this, &frmLocoTrack::cmdStopTrack_Click);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(tw(3120, 1830, 990, 360));
    connect(cancel, &QPushButton::clicked, this, &frmLocoTrack::backToMain);

    m_model.load();
    fill();
}

void frmLocoTrack::fill()
{
    m_addressLabel->setText(m_model.addressLabel());
    m_address->setText(m_model.addressText());
    m_desc->setText(m_model.description());
    const bool tracked = m_model.currentBlock() != 0;
    m_currLabel->setEnabled(tracked);
    m_current->setEnabled(tracked);
    m_current->setText(m_model.currentBlockText());
    (m_model.facingWest() ? m_west : m_east)->setChecked(true);
    m_stop->setEnabled(m_model.stopEnabled());
}

void frmLocoTrack::showMessage(const std::optional<LocoTrackModel::Message> &m)
{
    if (!m)
        return;
    m_messages.MsgBoxCentre(m->text, Msg::OKOnly | Msg::Exclamation, m->title);
}

bool frmLocoTrack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_block)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::MouseButtonRelease:
        m_model.setBlockText(m_block->text());
        m_model.blockFocus();
        m_block->setText(m_model.blockText());
        m_block->setStyleSheet(QStringLiteral("background-color: white;"));
        QMetaObject::invokeMethod(m_block, &QLineEdit::selectAll, Qt::QueuedConnection);
        break;
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            m_model.setBlockText(m_block->text());
            showMessage(m_model.validateBlock());
            m_block->setText(m_model.blockText());
            m_name->setText(m_model.blockName());
            return true;
        }
        const QString t = k->text();
        if (!t.isEmpty() && !LocoTrackModel::blockCharAllowed(t.at(0)))
            return true;
        break;
    }
    case QEvent::KeyRelease: {
        m_model.setBlockText(m_block->text());
        const auto msg = m_model.blockKeyUp();
        showMessage(msg);
        if (m_block->text() != m_model.blockText()) {
            m_block->setText(m_model.blockText());
            if (msg)
                m_block->selectAll();
            else
                m_block->end(false);
        }
        m_name->setText(m_model.blockName());
        break;
    }
    case QEvent::FocusOut:
        m_model.setBlockText(m_block->text());
        showMessage(m_model.validateBlock());
        m_block->setText(m_model.blockText());
        m_name->setText(m_model.blockName());
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmLocoTrack::cmdTrackLoco_Click()
{
    m_model.setBlockText(m_block->text());
    m_model.setAddressText(m_address->text());
    m_model.setFacingWest(m_west->isChecked());
    if (const auto refusal = m_model.trackRefusal()) {
        showMessage(refusal);
        return;
    }
    if (const auto q = m_model.replaceQuestion()) {
        if (m_messages.MsgBoxCentre(q->text, Msg::YesNo | Msg::Exclamation, q->title) != Msg::Yes)
            return;
    }
    const auto confirm = m_model.confirmQuestion();
    if (m_messages.MsgBoxCentre(confirm.text, Msg::YesNo | Msg::Question, confirm.title) != Msg::Yes)
        return;
    m_model.track();
    backToMain();
}

void frmLocoTrack::cmdStopTrack_Click()
{
    m_model.setAddressText(m_address->text());
    const auto q = m_model.stopQuestion();
    if (m_messages.MsgBoxCentre(q.text, Msg::YesNo | Msg::Question, q.title) != Msg::Yes)
        return;
    m_model.stopTracking();
    backToMain();
}

void frmLocoTrack::backToMain()
{
    if (QWidget *owner = parentWidget()) {
        owner->raise();
        owner->activateWindow();
    }
    close();
}
