#include "operate/OperatePanelWindow.h"

#include "platform/DesignLayout.h"

#include "operate/OperateHost.h"
#include "platform/MessageService.h"
#include "platform/OpenMessages.h"
#include "platform/PauseKeyFilter.h"

#include "core/TextFormat.h"

#include <QKeyEvent>
#include <QTimer>

OperatePanelWindow::OperatePanelWindow(OperateHost &host, MessageService &messages, Qt::WindowFlags extraFlags,
                                       QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | extraFlags), m_host(host),
      m_messages(messages)
{
    // Pause in a panel is the panel's own emergency stop.
    PauseKeyFilter::leaveToWindow(this);
}

bool OperatePanelWindow::firstKeyDelivery(const QObject *watched) const
{
    // The window delivers a key to its focus widget, or to itself when none has the focus.
    const QWidget *first = focusWidget() ? focusWidget() : this;
    return watched == first;
}

int OperatePanelWindow::tableKey(const QKeyEvent *e)
{
    if (e->modifiers() & Qt::KeypadModifier)
        return e->key();
    if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9)
        return e->key();
    // The digit row of the main keyboard by the key itself: X and Wayland number the keys 1-9 and 0 as 10-19.
    const quint32 code = e->nativeScanCode();
    if (code >= 10 && code <= 19)
        return code == 19 ? Qt::Key_0 : Qt::Key_1 + int(code - 10);
    return e->key();
}

void OperatePanelWindow::setPanelSize(int widthTwips, int heightTwips)
{
    new DesignLayout(this, {widthTwips, heightTwips});
}

Msg::Answer OperatePanelWindow::ask(const QString &text, Msg::Style style, const QString &title)
{
    const OpenMessages::Hold hold(OpenMessages::of(this));
    return m_messages.MsgBoxCentre(text, style, title);
}

void OperatePanelWindow::reportNotSent(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    QTimer::singleShot(0, this, [this, lines] {
        if (m_closed)
            return;
        QString text = QStringLiteral("Not confirmed by the NCE Command Station:   ") + TextFormat::CrLf;
        for (const QString &l : lines)
            text += TextFormat::CrLf + QStringLiteral("   ") + l;
        text +=
            TextFormat::CrLf + TextFormat::CrLf + QStringLiteral("The panel shows what the station was last sent   ");
        ask(text, Msg::Exclamation, QStringLiteral("Operate Command Not Sent"));
    });
}

bool OperatePanelWindow::event(QEvent *e)
{
    const bool handled = QWidget::event(e);
    // A closed panel is freed, but never while one of its messages runs its own loop inside a handler of the
    // panel (a close from a timer or an assistive tool's press meanwhile): then once the last one has returned.
    if (e->type() == QEvent::Close && e->isAccepted() && !m_freeing) {
        m_freeing = true;
        OpenMessages::of(this).whenNone([this] { deleteLater(); });
    }
    return handled;
}

bool OperatePanelWindow::askUpdate(const QString &question, const QString &title)
{
    // The automatic polls stay off the link while the question is open.
    bool granted = false;
    if (!m_shuttingDown)
        granted = m_host.takeLink();
    const bool update = ask(question, Msg::YesNo | Msg::Exclamation, title) == Msg::Yes;
    if (granted)
        m_host.giveLink();
    return update;
}
