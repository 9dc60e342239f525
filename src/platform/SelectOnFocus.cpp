#include "platform/SelectOnFocus.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>

void SelectOnFocus::install(QLineEdit *box)
{
    if (!box)
        return;
    // Goes with the application, so that a test program that makes a new one gets a new filter too.
    static QPointer<SelectOnFocus> shared;
    if (!shared)
        shared = new SelectOnFocus(QCoreApplication::instance());
    box->installEventFilter(shared);
}

bool SelectOnFocus::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::MouseButtonRelease)
        return false;
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box)
        return false;
    switch (type) {
    case QEvent::FocusIn:
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::MouseFocusReason:
            m_clicked = box;
            break;
        // The focus coming back after a menu or another window closed is no new entry: the text stays as it was.
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            break;
        default:
            box->selectAll();
            break;
        }
        break;
    case QEvent::FocusOut:
        if (m_clicked == box)
            m_clicked = nullptr;
        break;
    default:
        // A drag that chose part of the text keeps that choice.
        if (m_clicked == box) {
            if (!box->hasSelectedText())
                box->selectAll();
            m_clicked = nullptr;
        }
        break;
    }
    return false;
}
