#include "platform/SelectOnFocus.h"

#include <QFocusEvent>
#include <QLineEdit>

SelectOnFocus::SelectOnFocus(QLineEdit *box) : QObject(box), m_box(box)
{
    setObjectName(QStringLiteral("selectOnFocus"));
    box->installEventFilter(this);
}

void SelectOnFocus::install(QLineEdit *box)
{
    if (box && !box->findChild<SelectOnFocus *>(QStringLiteral("selectOnFocus"), Qt::FindDirectChildrenOnly))
        new SelectOnFocus(box);
}

bool SelectOnFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::MouseFocusReason:
            m_clickGaveFocus = true;
            break;
        // The focus coming back after a menu or another window closed is no new entry: the text stays as it was.
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            break;
        default:
            m_box->selectAll();
            break;
        }
        break;
    case QEvent::FocusOut:
        m_clickGaveFocus = false;
        break;
    case QEvent::MouseButtonRelease:
        // A drag that chose part of the text keeps that choice.
        if (m_clickGaveFocus && !m_box->hasSelectedText())
            m_box->selectAll();
        m_clickGaveFocus = false;
        break;
    default:
        break;
    }
    return false;
}
