// One number box of the setup window: only digits may be typed; each key release checks what the user typed
// (digits roll in from the right, a value out of range or a text that is no number is refused with the box's
// message and the stored value comes back); leaving the box (or Enter) writes a typed value in its format and marks
// it (with its group's change flag) when it differs from the stored value. A value the window put there is never
// checked.
#pragma once

#include "ncedata/SetupEntry.h"

#include <QLineEdit>

#include <functional>

class EntryGuard;
class MessageService;

class SetupNumberBox : public QLineEdit
{
    Q_OBJECT
public:
    SetupNumberBox(stationsetup::Field field, const QString &name, const QString &tip, QWidget *parent = nullptr);

    stationsetup::Field field() const { return m_field; }
    // The stored value in the box's format; the box shows it.
    void setStored(int value);
    const QString &stored() const { return m_stored; }
    int value() const { return text().toInt(); }
    // Where the box reports a change (its group's flag) and asks its message.
    void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }
    void setMessages(std::function<MessageService &()> messages) { m_messages = std::move(messages); }
    // The leave check: run on leaving the box and on Enter.
    void leaveCheck();
    void setBackground(const QColor &colour);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void refuse();

    stationsetup::Field m_field;
    QString m_stored;
    std::function<void()> m_changed;
    std::function<MessageService &()> m_messages;
    EntryGuard *m_guard;
};
