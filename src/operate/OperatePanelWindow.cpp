#include "operate/OperatePanelWindow.h"

#include "platform/DesignLayout.h"

#include "operate/OperateHost.h"
#include "platform/MessageService.h"
#include "platform/PauseKeyFilter.h"

#include <QKeyEvent>


OperatePanelWindow::OperatePanelWindow(OperateHost &host, MessageService &messages, Qt::WindowFlags extraFlags,
                                       QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | extraFlags), m_host(host),
      m_messages(messages)
{
    setAttribute(Qt::WA_DeleteOnClose);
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

bool OperatePanelWindow::askUpdate(const QString &question, const QString &title)
{
    // The automatic polls stay off the link while the question is open.
    bool granted = false;
    if (!m_shuttingDown)
        granted = m_host.takeLink();
    const bool update = m_messages.MsgBoxCentre(question, Msg::YesNo | Msg::Exclamation, title) == Msg::Yes;
    if (granted)
        m_host.giveLink();
    return update;
}
