#include "link/ConnectionNotice.h"

#include "core/MainWindowHost.h"
#include "link/ConnectionWatch.h"
#include "platform/MessageService.h"

#include <QWidget>

namespace {
const QString kTitle = QStringLiteral("Connection Error");
}

bool sameConnectionOrSay(const ConnectionWatch &watch, MainWindowHost &window)
{
    const QString changed = watch.changed();
    if (changed.isEmpty())
        return true;
    window.widget().unsetCursor();
    window.messages().MsgBoxCentre(changed, Msg::Exclamation, kTitle);
    return false;
}

bool sameStationOrSay(const ConnectionWatch &watch, MessageService &messages)
{
    const QString changed = watch.notWritten();
    if (changed.isEmpty())
        return true;
    messages.MsgBoxCentre(changed, Msg::Exclamation, kTitle);
    return false;
}
