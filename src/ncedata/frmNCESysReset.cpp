#include "ncedata/frmNCESysReset.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "ncedata/SetupEntry.h"
#include "ncedata/StationSetup.h"
#include "platform/DesignLayout.h"
#include "platform/HeldMessages.h"
#include "platform/OpenMessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

using namespace stationsetup;

namespace {

QFont bigBold(QFont f)
{
    f.setPointSize(12);
    f.setBold(true);
    return f;
}

} // namespace

frmNCESysReset::frmNCESysReset(StationSetupHost &host, const QString &code, SetupDelays delays, QWidget *parent)
    : QDialog(parent), m_host(host), m_code(code), m_delays(delays)
{
    setObjectName(QStringLiteral("frmNCESysReset"));
    setWindowTitle(QStringLiteral("Confirm System Factory Reset"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::FactoryReset);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto &layout = *new DesignLayout(this, DesignLayout::insideOf({5445, 2505}));

    const QIcon warnings[2] = {style()->standardIcon(QStyle::SP_MessageBoxWarning),
                               style()->standardIcon(QStyle::SP_MessageBoxCritical)};
    for (int k = 0; k < 2; ++k) {
        m_warn[std::size_t(k)] = layout.place(new QLabel, 360, 360, 600, 600);
        m_warn[std::size_t(k)]->setObjectName(QStringLiteral("imgWarnSysR_%1").arg(k));
        m_warn[std::size_t(k)]->setPixmap(warnings[k].pixmap(40, 40));
        m_warn[std::size_t(k)]->setVisible(k == 0);
    }
    const QString texts[3] = {
        QStringLiteral("To return the NCE Command Station to the original factory settings, type the four displayed "
                       "characters into the textbox, then click \"OK\" to confirm the operation"),
        QStringLiteral("Click \"Cancel\" to abort the reset operation"),
        QStringLiteral("There will be a delay of up to 15 seconds while the system resets and then restarts")};
    const int tops[3] = {240, 1500, 960}, heights[3] = {660, 255, 480};
    for (int k = 0; k < 3; ++k) {
        auto *l = new QLabel(texts[k]);
        l->setObjectName(QStringLiteral("lblConfReset_%1").arg(k));
        l->setWordWrap(true);
        layout.place(l, 1200, tops[k], 3975, heights[k]);
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        l->setFont(f);
        m_text[std::size_t(k)] = l;
    }
    m_codeLabel = layout.place(new QLabel(code), 300, 1965, 1080, 360);
    m_codeLabel->setObjectName(QStringLiteral("lblConfCode"));
    m_codeLabel->setFont(bigBold(m_codeLabel->font()));
    m_confirm = layout.place(new QLineEdit(QStringLiteral("0000")), 1380, 1920, 1200, 420);
    m_confirm->setObjectName(QStringLiteral("txtConfirm"));
    m_confirm->setAccessibleName(QStringLiteral("Confirmation Code"));
    m_confirm->setFont(bigBold(m_confirm->font()));
    m_confirm->installEventFilter(this);
    m_ok = layout.place(new QPushButton(QStringLiteral("OK")), 2760, 1920, 1155, 360);
    m_ok->setObjectName(QStringLiteral("cmdResetOK"));
    m_ok->setDefault(true);
    m_abort = layout.place(new QPushButton(QStringLiteral("Cancel")), 4080, 1920, 1155, 360);
    m_abort->setObjectName(QStringLiteral("cmdAbort"));
    m_abort->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &frmNCESysReset::cmdResetOK_Click);
    connect(m_abort, &QPushButton::clicked, this, &frmNCESysReset::cmdAbort_Click);
    m_confirm->setFocus();
}

frmNCESysReset::~frmNCESysReset() = default;

bool frmNCESysReset::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_confirm)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        m_confirm->setStyleSheet(QStringLiteral("background: white"));
        QTimer::singleShot(0, m_confirm, [this] { m_confirm->selectAll(); });
        break;
    case QEvent::FocusOut:
        leaveCheck();
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            leaveCheck();
            return false; // the default button takes it
        }
        const QString typed = key->text();
        if (!typed.isEmpty() && !codeKeyPasses(typed.front()) && !key->matches(QKeySequence::Paste))
            return true;
        break;
    }
    case QEvent::KeyRelease:
        leaveCheck();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmNCESysReset::leaveCheck()
{
    const QString text = codeBoxText(m_confirm->text());
    if (text != m_confirm->text()) {
        m_confirm->setText(text);
        m_confirm->setCursorPosition(int(text.size()));
    }
}

void frmNCESysReset::cmdResetOK_Click()
{
    if (m_resetting)
        return;
    if (m_confirm->text() != m_code) {
        m_warn[0]->hide();
        m_warn[1]->show();
        m_text[0]->setText(QStringLiteral("Incorrect Code Entered   -  \r\nPlease re-enter code, noting that letter "
                                          "\r\n  characters are case-sensitive"));
        m_confirm->setText(QStringLiteral("0000"));
        m_confirm->setStyleSheet(QStringLiteral("background: white"));
        m_confirm->setFocus();
        m_confirm->selectAll();
        return;
    }
    // The code window opens after the setup window has closed: the station may have changed meanwhile.
    if (!m_host.sameStationOrSay()) {
        cmdAbort_Click();
        return;
    }
    m_resetting = true;
    m_ok->setEnabled(false);
    m_abort->setEnabled(false);
    setCursor(Qt::WaitCursor);
    m_host.sendDirect(hardResetCommand());
    m_host.trace(QStringLiteral("Hard_Reset_Out   Delay = 3sec"));
    QTimer::singleShot(m_delays.afterHardReset, this, [this] {
        m_host.dropLink();
        m_host.trace(QStringLiteral("HardResetDisconnect Delay = 2.5sec"));
        QTimer::singleShot(m_delays.afterHardDisconnect, this, [this] {
            m_host.searchLink();
            m_host.trace(QStringLiteral("HardResetConnect"));
            QTimer::singleShot(m_delays.afterHardConnect, this, [this] {
                unsetCursor();
                done(QDialog::Accepted);
                // Never freed while a message of this window runs its loop.
                OpenMessages::of(this).whenNone([this] { deleteLater(); });
            });
        });
    });
}

void frmNCESysReset::cmdAbort_Click()
{
    if (m_resetting)
        return;
    done(QDialog::Rejected);
    freeWhenNoMessage(this);
}

// Pause, in whichever control it is pressed, reaches the window: the emergency stop.
void frmNCESysReset::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Pause) {
        m_host.emergencyStop();
        return;
    }
    QDialog::keyPressEvent(event);
}
