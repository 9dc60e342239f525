#include "platform/PauseKeyFilter.h"

#include <QKeyEvent>

bool PauseKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Pause) {
        // A key event is offered to the focus widget and each of its parents; act once, at the first.
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat() && m_onPause)
            m_onPause(watched);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
