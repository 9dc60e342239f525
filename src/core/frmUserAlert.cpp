#include "core/frmUserAlert.h"

#include "core/LocoPanelControl.h"
#include "core/MainMenus.h"
#include "core/MorvaneState.h"
#include "core/Pictures.h"
#include "core/ServerControl.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kTwipsPerPixel = 15;
}

frmUserAlert::frmUserAlert(MorvaneState &state, ServerControl &server, MainMenus &menus, QWidget *owner)
    : QDialog(owner), m_state(state), m_server(server), m_menus(menus), m_stop(new QLabel(this)),
      m_warn(new QLabel(this)), m_subject(new QLabel(this)), m_note(new QLabel(this)),
      m_quit(new QPushButton(QStringLiteral("OK"), this)), m_resume(new QPushButton(QStringLiteral("Resume"), this)),
      m_cutPower(new QPushButton(QStringLiteral("Cut Power"), this))
{
    setObjectName(QStringLiteral("frmUserAlert"));
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setFixedSize(4200 / kTwipsPerPixel, 2400 / kTwipsPerPixel);

    m_stop->setObjectName(QStringLiteral("imgUAStop"));
    m_stop->setPixmap(Pictures::pixmap(QStringLiteral("imgUAStop"), 40));
    m_stop->setGeometry(12, 12, 40, 40);
    m_warn->setObjectName(QStringLiteral("imgUAWarn"));
    m_warn->setPixmap(Pictures::pixmap(QStringLiteral("imgUAWarn"), 40));
    m_warn->setGeometry(12, 12, 40, 40);
    m_subject->setObjectName(QStringLiteral("lblUASubject"));
    QFont bold = m_subject->font();
    bold.setBold(true);
    m_subject->setFont(bold);
    m_subject->setAlignment(Qt::AlignCenter);
    m_subject->setGeometry(60, 12, width() - 72, 24);
    m_note->setObjectName(QStringLiteral("lblUANote"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_note->setGeometry(60, 38, width() - 72, 70);

    m_quit->setObjectName(QStringLiteral("cmdUAQuit"));
    m_resume->setObjectName(QStringLiteral("cmdResume"));
    m_cutPower->setObjectName(QStringLiteral("cmdCutPower"));
    place(m_quit, 1740);
    place(m_resume, 720);
    place(m_cutPower, 2820);
    m_resume->hide();
    m_cutPower->hide();

    connect(m_quit, &QPushButton::clicked, this, &frmUserAlert::cmdUAQuit_Click);
    connect(m_resume, &QPushButton::clicked, this, &frmUserAlert::cmdResume_Click);
    connect(m_cutPower, &QPushButton::clicked, this, &frmUserAlert::cmdCutPower_Click);
}

void frmUserAlert::place(QPushButton *button, int leftTwips)
{
    button->setGeometry(leftTwips / kTwipsPerPixel, height() - 36, 1000 / kTwipsPerPixel, 26);
}

bool frmUserAlert::stopShown() const
{
    return !m_stop->isHidden();
}

void frmUserAlert::ShowUserAlert(const QString &caption, int kind, const QString &subject, const QString &note)
{
    setWindowTitle(caption);
    if (kind == UserAlert::Warning) {
        m_stop->hide();
        m_warn->show();
        m_quit->show();
    } else {
        m_stop->show();
        m_warn->hide();
        m_quit->hide();
        m_resume->show();
        QFont f = m_resume->font();
        f.setBold(true);
        m_resume->setFont(f);
        if (m_state.bNCEUSB) {
            m_cutPower->hide();
            place(m_resume, 1740);
        } else {
            m_cutPower->setFont(f);
            m_cutPower->show();
        }
    }
    m_subject->setText(subject);
    m_note->setText(QString(note).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    show();
    raise();
    m_state.bAlertShown = true;
}

void frmUserAlert::setResumeVisible(bool visible)
{
    m_resume->setVisible(visible);
}

void frmUserAlert::backToMain()
{
    hide();
    m_state.bAlertShown = false;
    if (QWidget *owner = parentWidget()) {
        owner->raise();
        owner->activateWindow();
    }
}

void frmUserAlert::closeAlert()
{
    backToMain();
}

void frmUserAlert::cmdUAQuit_Click()
{
    backToMain();
}

void frmUserAlert::cmdResume_Click()
{
    hide();
    for (LocoPanelControl *panel : m_state.windows.withPrefixAs<LocoPanelControl>(QStringLiteral("Operate")))
        panel->ResumeFromEmStop();
    m_server.ClearEmStop();
    m_state.bTrackPowerOn = true;
    m_server.TrackPower(true);
    m_menus.setItemCaption(QStringLiteral("mnuDiagTrackPower"), QStringLiteral("Disable Track Power"));
    m_state.bEmStopFailed = false;
    m_state.bEmStopActive = false;
    m_server.setNumberAIUs(static_cast<qint16>(m_state.iNumDetAIUs));
    m_server.setNumberCabs(static_cast<qint16>(m_state.iNumDetCabs));
    m_state.bPollSuspended = false;
    backToMain();
}

void frmUserAlert::cmdCutPower_Click()
{
    m_state.bTrackPowerOn = false;
    m_menus.setItemCaption(QStringLiteral("mnuDiagTrackPower"), QStringLiteral("Enable Track Power"));
    m_note->setText(QStringLiteral("Click Resume to restart operations\n- AFTER cause of problem is resolved"));
    m_cutPower->hide();
    m_stop->setPixmap(Pictures::pixmap(QStringLiteral("imgUAStop"), 40));
    m_subject->setText(QStringLiteral("Track Power Off !"));
    m_server.TrackPower(false);
}

void frmUserAlert::closeEvent(QCloseEvent *event)
{
    // The title-bar close acts as OK.
    event->ignore();
    backToMain();
}
