/*
 * A line edit for one setup number. Key presses drop any typed character that is not a digit or a
 * command, and each key release trims typed text to the field's width and refuses a value out of
 * range. Leaving the box, or pressing Enter, writes an accepted value back in the field's format
 * and tints the box when it differs from the stored text. Checks run only while the EntryGuard
 * reports typed text, so text set by setStored is compared against but never refused.
 */
#include "ncedata/SetupNumberBox.h"

#include "platform/EntryGuard.h"
#include "platform/MessageService.h"

#include <QKeyEvent>
#include <QTimer>

using namespace stationsetup;

namespace {
// Tint of a box whose accepted value differs from its stored one; focusInEvent turns it white
// again while the box is edited.
const QColor kChanged(255, 204, 204);
}

SetupNumberBox::SetupNumberBox(Field field, const QString &name, const QString &tip, QWidget *parent)
    : QLineEdit(parent), m_field(field),
      m_guard(new EntryGuard(this, [this]() -> MessageService & { return m_messages(); }))
{
    setObjectName(name);
    setToolTip(tip);
    setAlignment(Qt::AlignCenter);
    setText(formatValue(field, 0));
    const int digits = fieldRule(field).width;
    // Wide enough for two more zeros than the field's width in the box's own font, plus 8 pixels
    // of margin.
    setFixedWidth(fontMetrics().horizontalAdvance(QString(digits + 2, QLatin1Char('0'))) + 8);
}

void SetupNumberBox::setStored(int value)
{
    m_stored = formatValue(m_field, value);
    setText(m_stored);
}

void SetupNumberBox::setBackground(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    setPalette(p);
}

void SetupNumberBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    setBackground(Qt::white);
    // After the focus event, so that a click's own caret placement does not undo the selection.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectAll();
    });
}

void SetupNumberBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A disabled box losing focus keeps its text unchecked.
    if (isEnabled())
        leaveCheck();
}

void SetupNumberBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        leaveCheck();
        event->ignore(); // the window's default button takes it
        return;
    }
    // Only typed text is filtered: a key with Ctrl or Alt is a command (select all, copy, undo) and passes.
    const QString typed = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && !typed.isEmpty() && !numberKeyPasses(typed.front())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SetupNumberBox::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    if (!m_guard->typed())
        return;
    const int width = fieldRule(m_field).width;
    if (text().size() > width) {
        // Digits roll in from the right: with width 2, typing 7 after "05" gives "057", which is
        // cut to "57" with the caret at the end.
        setText(text().right(width));
        m_guard->keepTyped(text());
        setCursorPosition(int(text().size()));
    }
    if (!numberLeave(m_field, text()).accepted)
        refuse();
}

void SetupNumberBox::leaveCheck()
{
    if (!m_guard->typed())
        return;
    const LeaveResult r = numberLeave(m_field, text());
    if (!r.accepted) {
        refuse();
        return;
    }
    setText(r.text);
    // The comparison is on formatted text, so typing "5" into a box storing "05" writes back "05"
    // and counts as unchanged.
    if (r.text != m_stored) {
        setBackground(kChanged);
        if (m_changed)
            m_changed();
    } else {
        setBackground(Qt::white);
    }
}

void SetupNumberBox::refuse()
{
    // Without a message source the stored text simply comes back, and no box is shown.
    if (m_messages)
        m_guard->refuse(fieldRule(m_field).message, m_stored, QString(), EntryGuard::Reset::Shown);
    else
        setText(m_stored);
}
