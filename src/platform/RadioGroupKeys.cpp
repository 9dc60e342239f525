#include "platform/RadioGroupKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRadioButton>

namespace {

// The buttons of the exclusive group `button` belongs to, in their order; empty when it belongs to none.
QList<QAbstractButton *> groupOf(QAbstractButton *button)
{
    if (!qobject_cast<QRadioButton *>(button) || !button->isCheckable())
        return {};
    QList<QAbstractButton *> members;
    if (QButtonGroup *group = button->group()) {
        if (group->exclusive())
            members = group->buttons();
    } else if (button->autoExclusive() && button->parentWidget()) {
        for (QAbstractButton *b :
             button->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
            if (b->autoExclusive() && b->isCheckable() && !b->group())
                members << b;
    }
    return members.size() > 1 ? members : QList<QAbstractButton *>{};
}

bool takesTab(const QWidget *w, const QWidget *window)
{
    return w->window() == window && w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy();
}

// Whether no other control lies between the group's buttons in Tab's order: only then is the group one stop (a
// control inside it would take Tab back into the group).
bool contiguous(QAbstractButton *button, const QList<QAbstractButton *> &members)
{
    const QWidget *window = button->window();
    qsizetype seen = 1;
    for (bool forward : {true, false}) {
        QWidget *w = button;
        for (int guard = 0; guard < 10000; ++guard) {
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == button)
                break;
            if (members.contains(qobject_cast<QAbstractButton *>(w)))
                ++seen;
            else if (takesTab(w, window))
                break;
        }
    }
    return seen >= members.size();
}

// The group's chosen button when the user can reach it, else none.
QAbstractButton *chosenOf(const QList<QAbstractButton *> &members)
{
    for (QAbstractButton *b : members)
        if (b->isChecked() && b->isEnabled() && b->isVisible())
            return b;
    return nullptr;
}

// Moves the focus to the first control past the group in Tab's (or Shift+Tab's) order.
bool leaveGroup(QAbstractButton *from, const QList<QAbstractButton *> &members, bool backwards)
{
    QWidget *window = from->window();
    QWidget *w = from;
    for (int guard = 0; guard < 10000; ++guard) {
        w = backwards ? w->previousInFocusChain() : w->nextInFocusChain();
        if (!w || w == from)
            return false;
        if (takesTab(w, window) && !members.contains(qobject_cast<QAbstractButton *>(w))) {
            w->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

bool isTabKey(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !(mods & ~Qt::ShiftModifier);
}

} // namespace

void RadioGroupKeys::passOverUnchosen(QWidget *window)
{
    // Every group is judged as the window stands before any button is changed.
    for (QRadioButton *b : window->findChildren<QRadioButton *>()) {
        if (!(b->focusPolicy() & Qt::TabFocus) || b->isChecked())
            continue;
        const QList<QAbstractButton *> members = groupOf(b);
        if (chosenOf(members) && contiguous(b, members))
            m_lowered.append({b, int(b->focusPolicy())});
    }
    for (const Lowered &l : std::as_const(m_lowered))
        l.button->setFocusPolicy(Qt::FocusPolicy(l.policy & ~Qt::TabFocus));
    if (!m_lowered.isEmpty())
        QMetaObject::invokeMethod(this, &RadioGroupKeys::restorePolicies, Qt::QueuedConnection);
}

void RadioGroupKeys::restorePolicies()
{
    for (const Lowered &l : std::as_const(m_lowered))
        if (l.button)
            l.button->setFocusPolicy(Qt::FocusPolicy(l.policy));
    m_lowered.clear();
}

bool RadioGroupKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusIn)
        return false;
    if (type == QEvent::KeyPress && m_lowered.isEmpty() && isTabKey(static_cast<QKeyEvent *>(event)))
        if (auto *w = qobject_cast<QWidget *>(watched); w && w == QApplication::focusWidget())
            passOverUnchosen(w->window());
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button)
        return false;
    const QList<QAbstractButton *> members = groupOf(button);
    if (members.isEmpty() || !contiguous(button, members))
        return false;

    if (type == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        // Entered by a move of Tab's kind that did not pass over the others (a window's first focus): the chosen
        // button takes the focus once this move is over, so that it is the last one a screen reader hears.
        QAbstractButton *chosen = chosenOf(members);
        if (chosen && chosen != button)
            QMetaObject::invokeMethod(
                this,
                [to = QPointer<QAbstractButton>(chosen), from = QPointer<QAbstractButton>(button), reason] {
                    if (to && from && from->hasFocus())
                        to->setFocus(reason);
                },
                Qt::QueuedConnection);
        return false;
    }

    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (mods & ~Qt::ShiftModifier)
            return false;
        return leaveGroup(button, members, key->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier));
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
        if (mods != Qt::NoModifier)
            return false;
        const bool back = key->key() == Qt::Key_Left || key->key() == Qt::Key_Up;
        const int at = int(members.indexOf(button));
        for (int i = at + (back ? -1 : 1); i >= 0 && i < int(members.size()); i += back ? -1 : 1) {
            QAbstractButton *next = members.at(i);
            if (!next->isEnabled() || !next->isVisible())
                continue;
            // Focused first and then clicked, as the mouse does it: a window that moves the focus on a new choice
            // still does.
            next->setFocus(Qt::OtherFocusReason);
            next->click();
            return true;
        }
        return true;
    }
    default:
        return false;
    }
}
