#include "platform/EntryGuard.h"

#include "platform/MessageService.h"
#include "platform/OpenMessages.h"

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
    });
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
