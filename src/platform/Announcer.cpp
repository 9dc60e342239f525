#include "platform/Announcer.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace {

// The notification as a tool sees it: no widget of its own, named by what was said, inside its window.
class NotificationAccessible : public QAccessibleInterface
{
public:
    explicit NotificationAccessible(Announcer *announcer) : m_announcer(announcer) {}

    bool isValid() const override { return !m_announcer.isNull() && windowWidget(); }
    QObject *object() const override { return m_announcer.data(); }
    QWindow *window() const override
    {
        const QWidget *w = windowWidget();
        return w ? w->windowHandle() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(windowWidget()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && m_announcer ? m_announcer->text() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const QWidget *w = windowWidget();
        return w ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QWidget *w = windowWidget();
        s.invisible = !w || !w->isVisible();
        return s;
    }

private:
    QWidget *windowWidget() const { return m_announcer ? qobject_cast<QWidget *>(m_announcer->parent()) : nullptr; }

    QPointer<Announcer> m_announcer;
};

} // namespace

Announcer::Announcer(QWidget *window) : QObject(window)
{
    setObjectName(QStringLiteral("Announcer"));
    // Known to Qt from the start; Qt forgets it when the announcer goes with its window.
    QAccessible::registerAccessibleInterface(new NotificationAccessible(this));
}

void Announcer::say(QWidget *where, const QString &text)
{
    if (!where || text.trimmed().isEmpty())
        return;
    QWidget *window = where->window();
    auto *announcer = window->findChild<Announcer *>(QString(), Qt::FindDirectChildrenOnly);
    if (!announcer)
        announcer = new Announcer(window);
    announcer->m_text = text.simplified();
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(announcer);
    if (!iface)
        return;
    // The new name first, for a tool that keeps names; then the notification shows itself, which is read out.
    QAccessibleEvent named(iface, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(iface, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
