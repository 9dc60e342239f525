#include "platform/EntryGuard.h"

#include "platform/MessageService.h"
#include "platform/OpenMessages.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

EntryGuard::EntryGuard(QLineEdit *box, std::function<MessageService &()> messages)
    : EntryGuard(box, [messages = std::move(messages)](const QString &message, const QString &title) {
          messages().MsgBoxCentre(message, Msg::Exclamation, title);
      })
{
}

EntryGuard::EntryGuard(QLineEdit *box, Show show) : QObject(box), m_box(box), m_show(std::move(show))
{
    setObjectName(QStringLiteral("entryGuard"));
    connect(box, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_typedText = text;
        m_hasTyped = true;
        m_resetToReport = false; // an edit: the box reports its own leave
    });
    connect(box, &QLineEdit::editingFinished, this, [this] {
        if (!m_refusing)
            m_resetToReport = false;
    });
    box->installEventFilter(this);
}

bool EntryGuard::eventFilter(QObject *watched, QEvent *event)
{
    // The box is left holding a refusal's reset that no edit followed: the line edit itself reports no leave, so
    // the guard does, once the box has finished with the focus event (if the box reported it after all, nothing
    // more happens). The box is this guard's parent, compared as a plain object: one being destroyed is no line
    // edit any more.
    if (event->type() == QEvent::FocusOut && watched == parent() && m_resetToReport && !m_refusing &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_resetToReport || !m_box || m_refusing)
                    return;
                m_resetToReport = false;
                if (typed())
                    emit m_box->editingFinished();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

EntryGuard *EntryGuard::of(const QLineEdit *box)
{
    return box ? box->findChild<EntryGuard *>(QStringLiteral("entryGuard"), Qt::FindDirectChildrenOnly) : nullptr;
}

bool EntryGuard::typed() const { return m_box && m_hasTyped && !m_refusing && m_box->text() == m_typedText; }

void EntryGuard::keepTyped(const QString &text)
{
    m_typedText = text;
    m_hasTyped = true;
}

void EntryGuard::refuse(const QString &message, const QString &reset, const QString &title, Reset kind)
{
    if (!m_box)
        return;
    const bool refusingTheReset = m_box->text() == reset;
    m_typedText = reset;
    m_hasTyped = kind == Reset::Entered && !refusingTheReset;
    m_resetToReport = m_hasTyped;
    m_box->setText(reset);
    if (m_refusing)
        return;
    m_refusing = true;
    const QString shownTitle = title.isEmpty() ? QStringLiteral("Entry Value Error") : title;
    QTimer::singleShot(0, this, [this, message, shownTitle] {
        QPointer<EntryGuard> self(this);
        {
            // The window stays while the message's own loop runs: one that would free itself waits for it.
            QPointer<QWidget> window = m_box ? m_box->window() : nullptr;
            if (!window)
                return;
            const OpenMessages::Hold hold(OpenMessages::of(window));
            m_show(message, shownTitle);
        }
        if (!self)
            return;
        m_refusing = false;
        if (m_box) {
            m_box->setFocus();
            m_box->selectAll();
        }
        emit refused();
    });
}
