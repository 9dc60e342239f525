// What every checked entry box shares: it knows whether its text is what the user typed (a value the program put
// there is never refused), and it refuses with one message, shown once the handler that refused has returned, so
// that the box's own leave check cannot run on the same text while the message takes the focus. What a refusal
// puts in the box is the box's entry from then on: leaving the box stores it as if it had been typed, so that the
// box never shows a value other than the one kept. (A line edit reports its leave, editingFinished, only after the
// user edited it; the guard reports the leave of a box holding such a reset itself.)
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
    // What the text a refusal puts in the box stands for.
    enum class Reset {
        // The box's entry: leaving the box checks and keeps it as typed text. A refusal of that same text leaves
        // it standing in the box without being entered again, so that leaving does not refuse it a second time.
        Entered,
        // Only shown: the box's owner already holds that value (or the box itself is what is read).
        Shown,
    };
    // Refuses what was typed: the text becomes `reset` at once, and the message (title "Entry Value Error" unless
    // given) is shown after the current handler has returned; then the whole text is selected. A refusal while
    // one is waiting or shown adds no second message.
    void refuse(const QString &message, const QString &reset, const QString &title = QString(),
                Reset kind = Reset::Entered);
    bool refusing() const { return m_refusing; }

signals:
    // After the message has been answered.
    void refused();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLineEdit> m_box;
    Show m_show;
    QString m_typedText;
    bool m_hasTyped = false;
    bool m_refusing = false;
    // The box holds a refusal's reset as its entry, and no leave has reported it yet.
    bool m_resetToReport = false;
};
