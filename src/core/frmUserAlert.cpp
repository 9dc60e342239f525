#include "core/frmUserAlert.h"

#include "core/Pictures.h"
#include "core/UserAlertModel.h"
#include "platform/DesignLayout.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

frmUserAlert::frmUserAlert(UserAlertModel &model, QWidget *owner)
    : QDialog(owner), m_model(model), m_stop(new QLabel), m_warn(new QLabel), m_power(new QLabel), m_powerSymbol(new QLabel),
      m_subject(new QLabel), m_note(new QLabel), m_quit(new QPushButton(QStringLiteral("OK"))),
      m_resume(new QPushButton(QStringLiteral("Resume"))), m_cutPower(new QPushButton(QStringLiteral("Cut Power"))),
      m_layout(new DesignLayout(this, {4200, 2400}))
{
    setObjectName(QStringLiteral("frmUserAlert"));
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    m_stop->setObjectName(QStringLiteral("imgUAStop"));
    m_stop->setPixmap(Pictures::pixmap(QStringLiteral("imgUAStop"), 40));
    m_layout->place(m_stop, 180, 180, 600, 600);
    m_warn->setObjectName(QStringLiteral("imgUAWarn"));
    m_warn->setPixmap(Pictures::pixmap(QStringLiteral("imgUAWarn"), 40));
    m_layout->place(m_warn, 180, 180, 600, 600);
    m_powerSymbol->setObjectName(QStringLiteral("imgPwrOff"));
    m_powerSymbol->setPixmap(Pictures::pixmap(QStringLiteral("imgPwrOff"), 32));
    m_powerSymbol->setAccessibleName(QStringLiteral("Track Power Off"));
    m_layout->place(m_powerSymbol, 180, 1560, 480, 480);
    m_power->setObjectName(QStringLiteral("lblPwrOff"));
    m_power->setText(QStringLiteral("Track Power Off !"));
    QFont bold = m_subject->font();
    bold.setBold(true);
    m_power->setFont(bold);
    m_power->setAlignment(Qt::AlignCenter);
    m_layout->place(m_power, 900, 1560, 3120, 300);
    m_subject->setObjectName(QStringLiteral("lblUASubject"));
    m_subject->setFont(bold);
    m_subject->setAlignment(Qt::AlignCenter);
    m_layout->place(m_subject, 900, 180, 3120, 360);
    m_note->setObjectName(QStringLiteral("lblUANote"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_layout->place(m_note, 900, 570, 3120, 960);

    m_quit->setObjectName(QStringLiteral("cmdUAQuit"));
    m_resume->setObjectName(QStringLiteral("cmdResume"));
    m_cutPower->setObjectName(QStringLiteral("cmdCutPower"));
    m_resume->setToolTip(QStringLiteral("Allow Normal Track Operations"));
    m_cutPower->setToolTip(QStringLiteral("Remove All Power from Track"));
    m_resume->setFont(bold);
    m_cutPower->setFont(bold);
    for (QPushButton *b : {m_quit, m_resume, m_cutPower})
        m_layout->place(b, 1740, 1860, 1000, 390);
    place(m_cutPower, 2820);

    connect(m_quit, &QPushButton::clicked, &m_model, &UserAlertModel::ok);
    connect(m_resume, &QPushButton::clicked, &m_model, &UserAlertModel::resume);
    connect(m_cutPower, &QPushButton::clicked, &m_model, &UserAlertModel::cutPower);
    connect(&m_model, &UserAlertModel::changed, this, &frmUserAlert::refresh);
    refresh();
}

void frmUserAlert::place(QPushButton *button, int leftTwips) { m_layout->setPlace(button, leftTwips, 1860, 1000, 390); }

bool frmUserAlert::stopShown() const { return !m_stop->isHidden(); }

void frmUserAlert::refresh()
{
    if (!m_model.loaded()) {
        hide();
        return;
    }
    setWindowTitle(m_model.caption());
    m_stop->setVisible(m_model.isStop());
    m_warn->setVisible(!m_model.isStop());
    m_power->setVisible(m_model.powerOffShown());
    m_powerSymbol->setVisible(m_model.powerOffShown());
    m_subject->setText(m_model.subject());
    m_note->setText(QString(m_model.note()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_quit->setVisible(m_model.okVisible());
    m_resume->setVisible(m_model.resumeVisible());
    place(m_resume, m_model.resumeAtOkPlace() ? 1740 : 720);
    m_cutPower->setVisible(m_model.cutPowerVisible());
    m_cutPower->setEnabled(m_model.cutPowerEnabled());
    place(m_cutPower, 2820);
    if (!isVisible()) {
        show();
        raise();
    }
}

void frmUserAlert::closeEvent(QCloseEvent *event)
{
    // The title-bar close acts as OK.
    event->ignore();
    m_model.ok();
}

void frmUserAlert::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the alert: only its buttons do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    m_model.keyDown(event->key());
    QDialog::keyPressEvent(event);
}
