// What every checked entry box shares: it knows whether its text is what the user typed (a value the program put
// there is never refused), and it refuses with one message, shown once the handler that refused has returned, so
// that the box's own leave check cannot run on the same text while the message takes the focus.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MessageService;
class QLineEdit;

class EntryGuard : public QObject
{
    Q_OBJECT
public:
    // Made as a child of `box`; the messages go through the service `messages` gives at the time.
    EntryGuard(QLineEdit *box, std::function<MessageService &()> messages);
    // For a window that shows its entry messages its own way (text, title).
    using Show = std::function<void(const QString &message, const QString &title)>;
    EntryGuard(QLineEdit *box, Show show);
    // The guard of a box, or null.
    static EntryGuard *of(const QLineEdit *box);

    // True when the box's text is the one the user last typed, not one the program has put there since.
    bool typed() const;
    // The box rewrote typed text (digits rolled in, a length cut): the new text counts as typed.
    void keepTyped(const QString &text);
    // Refuses what was typed: the text becomes `reset` at once, and the message (title "Entry Value Error" unless
    // given) is shown after the current handler has returned; then the whole text is selected. A refusal while
    // one is waiting or shown adds no second message.
    void refuse(const QString &message, const QString &reset, const QString &title = QString());
    bool refusing() const { return m_refusing; }

signals:
    // After the message has been answered.
    void refused();

private:
    QPointer<QLineEdit> m_box;
    Show m_show;
    QString m_typedText;
    bool m_hasTyped = false;
    bool m_refusing = false;
};
