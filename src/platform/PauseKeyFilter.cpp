#include "platform/PauseKeyFilter.h"

#include <QKeyEvent>

bool PauseKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Pause) {
        // The platform window sees the key first and hands it to the widget with the focus: act there, where the
        // window the key belongs to is known.
        if (!watched->isWidgetType())
            return false;
        for (const QObject *o = watched; o; o = o->parent())
            if (o->property(kOwnPauseKey).toBool())
                return false;
        // A key event is offered to the focus widget and each of its parents; act once, at the first.
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat() && m_onPause)
            m_onPause(watched);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
