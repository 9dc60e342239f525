#include "cveditor/frmVerifyPanel.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "cveditor/VerifyRun.h"
#include "platform/Settings.h"
#include "platform/Announcer.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget *optionFrame(QWidget *parent, const char *name, const char *caption, QButtonGroup *&group,
                     const char *buttonName, std::initializer_list<const char *> captions)
{
    auto *box = new QGroupBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    // Named by its own caption, not by the frame around it.
    box->setAccessibleName(QString::fromLatin1(caption));
    auto *lay = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    int i = 0;
    for (const char *c : captions) {
        auto *b = new QRadioButton(QString::fromLatin1(c), box);
        b->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(buttonName)).arg(i));
        group->addButton(b, i++);
        lay->addWidget(b);
    }
    return box;
}

} // namespace

frmVerifyPanel::frmVerifyPanel(VerifyRun &run, ProgVerifyOptions &options, Settings *settings, Editor editor,
                               QWidget *parent)
    : QGroupBox(QStringLiteral("Read/Verify Configuration Variables"), parent), m_run(run), m_opt(options),
      m_settings(settings), m_ed(std::move(editor))
{
    setObjectName(QStringLiteral("fraTabCVs9"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::CvVerify);
    auto *lay = new QGridLayout(this);
    m_fraRange =
        optionFrame(this, "fraVrfyRange", "CV Range", m_range, "optVfRange", {"Current View", "All CV Blocks"});
    m_fraScope = optionFrame(this, "fraVfCVScope", "CV Scope", m_scope, "optVrfyCV", {"All CVs", "Selected"});
    m_fraMode =
        optionFrame(this, "fraVrfyMode", "Mode", m_mode, "optVfMode", {"Paged", "Direct", "Register", "Address"});
    lay->addWidget(m_fraRange, 0, 0);
    lay->addWidget(m_fraScope, 0, 1);
    lay->addWidget(m_fraMode, 0, 2, 2, 1);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("imgVerify"));
    m_image->setMinimumWidth(40);
    m_image->setAlignment(Qt::AlignCenter);
    lay->addWidget(m_image, 1, 0);
    m_result = new QLabel(QString::fromLatin1(VerifyRun::CancelledText), this);
    m_result->setObjectName(QStringLiteral("lblVrfyResult"));
    m_result->setWordWrap(true);
    lay->addWidget(m_result, 1, 1);
    auto *buttons = new QHBoxLayout;
    m_conf = new QPushButton(QStringLiteral("Confirm"), this);
    m_conf->setObjectName(QStringLiteral("cmdVrfyConf"));
    m_quit = new QPushButton(QStringLiteral("Cancel"), this);
    m_quit->setObjectName(QStringLiteral("cmdVrfyQuit"));
    buttons->addWidget(m_conf);
    buttons->addWidget(m_quit);
    lay->addLayout(buttons, 2, 0, 1, 3);
    m_anim = new QTimer(this);
    m_anim->setInterval(250);
    connect(m_anim, &QTimer::timeout, this, &frmVerifyPanel::nextFrame);

    // An option counts however it was chosen: a click, the keyboard or an assistive technology.
    connect(m_range, &QButtonGroup::idToggled, this, [this](int i, bool on) {
        if (on)
            m_opt.vrfyRange = i;
    });
    connect(m_scope, &QButtonGroup::idToggled, this, [this](int i, bool on) {
        if (on)
            m_opt.vrfyScope = i;
    });
    connect(m_mode, &QButtonGroup::idToggled, this, [this](int i, bool on) {
        if (!on || i == m_opt.vrfyMode)
            return;
        m_opt.chooseVrfyMode(i);
        showOptions();
    });
    connect(m_conf, &QPushButton::clicked, this, &frmVerifyPanel::confirm);
    connect(m_quit, &QPushButton::clicked, this, &frmVerifyPanel::quit);
    connect(&m_run, &VerifyRun::ended, this, &frmVerifyPanel::runEnded);
    connect(&m_run, &VerifyRun::commandSent, this, [this] {
        if (!m_anim->isActive())
            m_anim->start();
    });
    hide();
}

QString frmVerifyPanel::resultText() const { return m_result->isVisible() ? m_result->text() : QString(); }

void frmVerifyPanel::showOptions()
{
    m_range->button(m_opt.vrfyRange)->setChecked(true);
    m_scope->button(m_opt.vrfyScope)->setChecked(true);
    m_mode->button(m_opt.vrfyMode)->setChecked(true);
    m_scope->button(1)->setEnabled(m_opt.vrfySelectedEnabled());
}

void frmVerifyPanel::setFramesEnabled(bool on)
{
    m_fraRange->setEnabled(on);
    m_fraScope->setEnabled(on);
    m_fraMode->setEnabled(on);
}

bool frmVerifyPanel::open()
{
    if (m_ed.operatePanelsOpen && m_ed.operatePanelsOpen()) {
        m_ed.exclaim(
            QStringLiteral("Cannot Read/Verify Item CVs while any    \r\nOperate Controllers are active      \r\n"
                           "\r\nClose all Operate windows before    \r\nstarting Read/Verify operations    "),
            QStringLiteral("Operate Controllers Active"));
        return false;
    }
    m_ed.setEditorEnabled(false);
    if (m_settings)
        m_opt.loadVerify(*m_settings);
    showOptions();
    m_run.clearStruck();
    m_ed.forgetIndexPage();
    setFramesEnabled(true);
    m_image->clear();
    m_result->setText(QString::fromLatin1(VerifyRun::CancelledText));
    m_result->hide();
    m_conf->setText(QStringLiteral("Confirm"));
    m_conf->setEnabled(true);
    m_quit->setText(QStringLiteral("Cancel"));
    m_quit->setEnabled(true);
    m_failed = false;
    show();
    raise();
    m_quit->setFocus();
    m_ed.repaint();
    return true;
}

void frmVerifyPanel::showRefused(const QString &text)
{
    m_image->setText(QStringLiteral("\u2716"));
    m_image->setStyleSheet(QStringLiteral("color:#c00000;font-size:20px"));
    m_result->setText(text);
    m_result->show();
    Announcer::say(m_result, text);
    m_conf->setEnabled(false);
    m_quit->setText(QStringLiteral("Finish"));
    m_quit->setEnabled(true);
}

void frmVerifyPanel::confirm()
{
    const bool fresh = m_conf->text() == QLatin1String("Confirm");
    if (!fresh)
        m_quit->setText(QStringLiteral("Cancel"));
    if (!m_ed.startRun(fresh))
        return; // the editor has shown why through showRefused()
}

void frmVerifyPanel::runStarted()
{
    m_result->hide();
    m_image->clear();
    m_image->setStyleSheet(QString());
    m_quit->setText(QStringLiteral("Cancel"));
    m_quit->setEnabled(true);
    m_conf->setEnabled(false);
    m_frame = 0;
    nextFrame();
    m_anim->start();
    setFramesEnabled(false);
    if (m_ed.setVrfyActive)
        m_ed.setVrfyActive(true);
}

void frmVerifyPanel::nextFrame()
{
    // A circle half filled, turning a quarter each frame.
    static const QChar frames[] = {u'\u25D0', u'\u25D3', u'\u25D1', u'\u25D2'};
    m_image->setText(QString(frames[m_frame % 4]));
    m_image->setStyleSheet(QStringLiteral("font-size:20px"));
    m_frame = (m_frame + 1) % 9;
}

void frmVerifyPanel::runEnded()
{
    m_anim->stop();
    const bool good = m_run.good();
    m_image->setText(good ? QStringLiteral("\u2714") : QStringLiteral("\u2716"));
    m_image->setStyleSheet(good ? QStringLiteral("color:#008000;font-size:20px")
                                : QStringLiteral("color:#c00000;font-size:20px"));
    m_result->setText(m_run.result());
    m_result->show();
    Announcer::say(m_result, m_result->text());
    if (!good && m_run.currentCV() < m_run.endCV()) {
        m_conf->setText(QStringLiteral("Continue"));
        m_conf->setEnabled(true);
    }
    m_quit->setText(QStringLiteral("Finish"));
    m_quit->setEnabled(true);
    m_ed.repaint();
}

void frmVerifyPanel::quit()
{
    if (m_run.active()) {
        m_run.cancel();
        m_quit->setEnabled(false);
        return;
    }
    m_anim->stop();
    hide();
    m_ed.forgetIndexPage();
    setFramesEnabled(true);
    if (m_settings)
        m_opt.saveVerify(*m_settings);
    if (m_ed.setVrfyActive)
        m_ed.setVrfyActive(false);
    m_ed.setEditorEnabled(true);
    emit closed();
    m_ed.repaint();
}
