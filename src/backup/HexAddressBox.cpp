#include "backup/HexAddressBox.h"

#include "platform/EntryGuard.h"
#include "platform/MessageService.h"

#include <QEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <utility>

namespace {

// Checks the typed length on each key release.
class HexAddressKeyCheck : public QObject
{
public:
    HexAddressKeyCheck(QLineEdit *box, EntryGuard *guard, QString tooLong)
        : QObject(box), m_box(box), m_guard(guard), m_tooLong(std::move(tooLong))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && event->type() == QEvent::KeyRelease && m_guard->typed() && m_box->text().size() > 4)
            m_guard->refuse(m_tooLong, m_box->text().chopped(1));
        return false;
    }

private:
    QLineEdit *m_box;
    EntryGuard *m_guard;
    QString m_tooLong;
};

} // namespace

namespace hexaddress {

void attach(QLineEdit *box, std::function<MessageService &()> messages, const QString &tooLong)
{
    // The guard first: it records the text as typed, and the upper-casing below keeps it counted as typed.
    auto *guard = new EntryGuard(box, std::move(messages));
    box->setMaxLength(5);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,5}")), box));
    QObject::connect(box, &QLineEdit::textEdited, box, [box, guard](const QString &t) {
        const QString upper = t.toUpper();
        if (upper == t)
            return;
        const int pos = box->cursorPosition();
        box->setText(upper);
        guard->keepTyped(upper);
        box->setCursorPosition(pos);
    });
    box->installEventFilter(new HexAddressKeyCheck(box, guard, tooLong));
}

void refuse(QLineEdit *box, const QString &message, const QString &reset)
{
    if (EntryGuard *guard = EntryGuard::of(box))
        guard->refuse(message, reset);
    else
        box->setText(reset);
}

} // namespace hexaddress
