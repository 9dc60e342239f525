#include "ncedata/SetupNumberBox.h"

#include "platform/MessageService.h"

#include <QKeyEvent>
#include <QTimer>

using namespace stationsetup;

namespace {
const QColor kChanged(255, 204, 204);
}

SetupNumberBox::SetupNumberBox(Field field, const QString &name, const QString &tip, QWidget *parent)
    : QLineEdit(parent), m_field(field)
{
    setObjectName(name);
    setToolTip(tip);
    setAccessibleName(name);
    setAlignment(Qt::AlignCenter);
    setText(formatValue(field, 0));
    const int digits = fieldRule(field).width;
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

void SetupNumberBox::leaveCheck()
{
    const LeaveResult r = numberLeave(m_field, text());
    if (!r.accepted) {
        refuse();
        return;
    }
    setText(r.text);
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
    // The stored value goes back first: the box takes the focus away, and leaving must find a sound text.
    setText(m_stored);
    if (m_messages)
        m_messages().MsgBoxCentre(fieldRule(m_field).message, Msg::Exclamation, kEntryErrorTitle);
    selectAll();
}
