#include "link/ConnectionNotice.h"

#include "core/MainWindowHost.h"
#include "link/ConnectionWatch.h"
#include "platform/MessageService.h"

#include <QWidget>

bool sameConnectionOrSay(const ConnectionWatch &watch, MainWindowHost &window)
{
    const QString changed = watch.changed();
    if (changed.isEmpty())
        return true;
    window.widget().unsetCursor();
    window.messages().MsgBoxCentre(changed, Msg::Exclamation, QStringLiteral("Connection Error"));
    return false;
}
