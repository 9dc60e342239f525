// What a screen reader is told while a test runs: every accessibility event the program raises, with the role and
// name its object had at that moment. Qt raises these events only while an assistive tool listens, and the
// offscreen platform never has one; the recorder switches the platform's accessibility on, as an assistive tool's
// arrival does, through the one entry Qt has for it (QPlatformAccessibility::setActive, found at run time: Qt ships
// no public header for it).
#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <dlfcn.h>

namespace a11y {

struct Heard {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QPointer<QObject> object;
    bool focused = false;
    bool checked = false;
};

class EventLog
{
public:
    // Starts listening; false when the platform's accessibility could not be switched on.
    bool start()
    {
        if (!QAccessible::isActive()) {
            using Accessibility = void *(*)(const void *);
            using SetActive = void (*)(void *, bool);
            auto **integration =
                static_cast<void **>(dlsym(RTLD_DEFAULT, "_ZN22QGuiApplicationPrivate20platform_integrationE"));
            auto accessibility =
                reinterpret_cast<Accessibility>(dlsym(RTLD_DEFAULT, "_ZNK20QPlatformIntegration13accessibilityEv"));
            auto setActive =
                reinterpret_cast<SetActive>(dlsym(RTLD_DEFAULT, "_ZN22QPlatformAccessibility9setActiveEb"));
            if (!integration || !*integration || !accessibility || !setActive)
                return false;
            if (void *platform = accessibility(*integration))
                setActive(platform, true);
        }
        current() = this;
        QAccessible::installUpdateHandler(&EventLog::record);
        return QAccessible::isActive();
    }
    ~EventLog()
    {
        if (current() == this) {
            QAccessible::installUpdateHandler(nullptr);
            current() = nullptr;
        }
    }

    void clear() { m_heard.clear(); }
    const QList<Heard> &heard() const { return m_heard; }

    // The texts said as notifications (announcements), in order.
    QStringList said() const
    {
        QStringList out;
        for (const Heard &h : m_heard)
            if (h.type == QAccessible::ObjectShow && h.role == QAccessible::Notification)
                out << h.name;
        return out;
    }
    // The focus events, in order.
    QList<Heard> focusEvents() const
    {
        QList<Heard> out;
        for (const Heard &h : m_heard)
            if (h.type == QAccessible::Focus)
                out << h;
        return out;
    }

private:
    static EventLog *&current()
    {
        static EventLog *log = nullptr;
        return log;
    }
    static void record(QAccessibleEvent *event)
    {
        EventLog *log = current();
        if (!log)
            return;
        Heard h{event->type(), QAccessible::NoRole, QString(), event->object()};
        if (QAccessibleInterface *iface = event->accessibleInterface(); iface && iface->isValid()) {
            h.role = iface->role();
            h.name = iface->text(QAccessible::Name);
            h.focused = iface->state().focused;
            h.checked = iface->state().checked;
        }
        log->m_heard << h;
    }

    QList<Heard> m_heard;
};

} // namespace a11y
