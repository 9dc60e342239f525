#include "operate/OperatePanelWindow.h"

#include "platform/DesignLayout.h"

#include "operate/OperateHost.h"
#include "platform/MessageService.h"

OperatePanelWindow::OperatePanelWindow(OperateHost &host, MessageService &messages, Qt::WindowFlags extraFlags,
                                       QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | extraFlags), m_host(host),
      m_messages(messages)
{
    setAttribute(Qt::WA_DeleteOnClose);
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
