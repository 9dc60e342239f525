// What a screen reader hears of the program: every accessibility event Qt raises, each recorded as it is raised with
// the role, name and state its object had at that moment and whether the object was on screen. A recorder may live
// inside another: each hears everything raised while it lives, and any handler installed before the first still
// hears it too. While one lives, accessibility is on, as it is when a screen reader runs.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <dlfcn.h>

#include <vector>

class HeardEvents
{
public:
    struct Heard {
        QAccessible::Event type = QAccessible::InvalidEvent;
        QAccessible::Role role = QAccessible::NoRole;
        QPointer<QObject> object;
        int child = -1;
        QString name;         // the name read out: the child's when the event names one
        bool focused = false; // the state read out with it
        bool checked = false;
        bool showing = false; // the object was on screen when it raised the event
        bool inShownWindow = false; // its window was on screen (not one being built, or closed)
        QString who;          // class and object name, for a finding
    };

    HeardEvents()
    {
        if (s_live.empty()) {
            s_wasActive = QAccessible::isActive();
            setListening(true);
            s_previous = QAccessible::installUpdateHandler(&hear);
        }
        s_live.push_back(this);
    }
    ~HeardEvents()
    {
        std::erase(s_live, this);
        if (s_live.empty()) {
            QAccessible::installUpdateHandler(s_previous);
            if (!s_wasActive)
                setListening(false);
        }
    }
    HeardEvents(const HeardEvents &) = delete;
    HeardEvents &operator=(const HeardEvents &) = delete;

    // Whether Qt raises its events at all: false when accessibility could not be switched on. A test that relies on
    // the events checks this first.
    static bool listening() { return QAccessible::isActive(); }

    // Whether a screen reader would take the event for what the user is on: a move of the focus to something not on
    // screen, or a change of selection in something hidden in a window on screen.
    static bool misleads(const Heard &h)
    {
        return movesUser(h.type) && !h.showing && (h.type == QAccessible::Focus || h.inShownWindow);
    }

    void clear() { m_heard.clear(); }
    const std::vector<Heard> &all() const { return m_heard; }

    // The focus events, in order.
    std::vector<Heard> focus() const
    {
        std::vector<Heard> out;
        for (const Heard &h : m_heard)
            if (h.type == QAccessible::Focus)
                out.push_back(h);
        return out;
    }

    // The texts said as notifications (announcements), in order.
    QStringList said() const
    {
        QStringList out;
        for (const Heard &h : m_heard)
            if (h.type == QAccessible::ObjectShow && h.role == QAccessible::Notification)
                out << h.name;
        return out;
    }

    static QString whoIs(const QObject *o)
    {
        if (!o)
            return QStringLiteral("(gone)");
        return QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') +
               (o->objectName().isEmpty() ? QStringLiteral("(unnamed)") : o->objectName());
    }

    // Whether the object is on screen: a widget shown with every parent, anything else not reported invisible.
    static bool onScreen(QObject *o, QAccessibleInterface *iface)
    {
        if (auto *w = qobject_cast<QWidget *>(o))
            return w->isVisible() && !w->window()->isMinimized();
        return iface && !iface->state().invisible;
    }

private:
    // The events that tell the user where they are: focus and selection.
    static bool movesUser(QAccessible::Event type)
    {
        switch (type) {
        case QAccessible::Focus:
        case QAccessible::Selection:
        case QAccessible::SelectionAdd:
        case QAccessible::SelectionRemove:
        case QAccessible::SelectionWithin:
            return true;
        default:
            return false;
        }
    }

    // Qt's widgets raise their events only while the platform says an assistive tool listens. The platform without
    // a screen (offscreen) keeps that switch in its stand-in accessibility object, whose setter Qt ships no public
    // header for: it is found at run time. Nothing changes when any of it is missing; listening() then says so.
    static void setListening(bool on)
    {
        using Accessibility = void *(*)(const void *);
        using SetActive = void (*)(void *, bool);
        auto **integration =
            static_cast<void **>(dlsym(RTLD_DEFAULT, "_ZN22QGuiApplicationPrivate20platform_integrationE"));
        auto accessibility =
            reinterpret_cast<Accessibility>(dlsym(RTLD_DEFAULT, "_ZNK20QPlatformIntegration13accessibilityEv"));
        auto setActive = reinterpret_cast<SetActive>(dlsym(RTLD_DEFAULT, "_ZN22QPlatformAccessibility9setActiveEb"));
        if (!integration || !*integration || !accessibility || !setActive)
            return;
        if (void *platform = accessibility(*integration))
            setActive(platform, on);
    }

    static void hear(QAccessibleEvent *e)
    {
        Heard h;
        h.type = e->type();
        h.object = e->object();
        h.child = e->child();
        h.who = whoIs(e->object());
        // The object's own interface tells whether it is shown; an event raised for an interface with no object
        // has only that interface to ask.
        QAccessibleInterface *own =
            e->object() ? QAccessible::queryAccessibleInterface(e->object()) : e->accessibleInterface();
        h.showing = onScreen(e->object(), own);
        auto *widget = qobject_cast<QWidget *>(e->object());
        h.inShownWindow = widget ? widget->window()->isVisible() : h.showing;
        if (QAccessibleInterface *iface = e->accessibleInterface(); iface && iface->isValid()) {
            h.role = iface->role();
            h.name = iface->text(QAccessible::Name);
            h.focused = iface->state().focused;
            h.checked = iface->state().checked;
        }
        for (HeardEvents *r : s_live)
            r->m_heard.push_back(h);
        if (s_previous)
            s_previous(e);
    }

    static inline std::vector<HeardEvents *> s_live;
    static inline QAccessible::UpdateHandler s_previous = nullptr;
    static inline bool s_wasActive = false;
    std::vector<Heard> m_heard;
};
