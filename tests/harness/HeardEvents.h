// What a screen reader hears of the program: the focus and selection events Qt's accessibility layer raises, each
// recorded as it is raised with what it names and whether its object was on screen at that moment. A
// recorder may live inside another: each hears everything raised while it lives. While one lives, accessibility is
// on, as it is when a screen reader runs.
#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>

#include <vector>

// Qt's widgets raise their events only while the platform says an assistive tool listens, and the platform without
// a screen (offscreen) keeps that switch in its stand-in accessibility object, whose setter is not public. The
// declarations below reach it, as Qt's own tests do: the platform integration, its stand-in object and the switch.
class QPlatformAccessibility
{
public:
    void setActive(bool active);
};
class QPlatformIntegration
{
public:
    QPlatformAccessibility *accessibility() const; // the stand-in, when the platform brings no bridge of its own
};
class QGuiApplicationPrivate
{
public:
    static QPlatformIntegration *platform_integration;
};

class HeardEvents
{
public:
    struct Heard {
        QAccessible::Event type;
        QPointer<QObject> object;
        int child = -1;
        QString name;         // the name read out: the child's when the event names one
        bool showing = false; // the object was on screen when it raised the event
        bool inShownWindow = false; // its window was on screen (not one being built, or closed)
        QString who;          // class and object name, for a finding
    };

    HeardEvents()
    {
        if (s_live.empty()) {
            s_previous = QAccessible::installUpdateHandler(&hear);
            s_wasActive = QAccessible::isActive();
            setListening(true);
        }
        s_live.push_back(this);
    }
    ~HeardEvents()
    {
        std::erase(s_live, this);
        if (s_live.empty()) {
            QAccessible::installUpdateHandler(s_previous);
            setListening(s_wasActive);
        }
    }
    HeardEvents(const HeardEvents &) = delete;
    HeardEvents &operator=(const HeardEvents &) = delete;

    // Whether a screen reader would take the event for what the user is on: a move of the focus to something not on
    // screen, or a change of selection in something hidden in a window on screen.
    static bool misleads(const Heard &h)
    {
        return !h.showing && (h.type == QAccessible::Focus || h.inShownWindow);
    }

    // Whether Qt raises its events at all: a test that relies on them checks this first.
    static bool listening() { return QAccessible::isActive(); }

    void clear() { m_heard.clear(); }
    const std::vector<Heard> &all() const { return m_heard; }
    std::vector<Heard> focus() const
    {
        std::vector<Heard> out;
        for (const Heard &h : m_heard)
            if (h.type == QAccessible::Focus)
                out.push_back(h);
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
    static void setListening(bool on)
    {
        if (QGuiApplicationPrivate::platform_integration)
            QGuiApplicationPrivate::platform_integration->accessibility()->setActive(on);
    }

    static void hear(QAccessibleEvent *e)
    {
        if (s_live.empty() || !e->object())
            return;
        switch (e->type()) {
        case QAccessible::Focus:
        case QAccessible::Selection:
        case QAccessible::SelectionAdd:
        case QAccessible::SelectionRemove:
        case QAccessible::SelectionWithin:
            break;
        default:
            return;
        }
        Heard h;
        h.type = e->type();
        h.object = e->object();
        h.child = e->child();
        h.who = whoIs(e->object());
        QAccessibleInterface *own = QAccessible::queryAccessibleInterface(e->object());
        h.showing = onScreen(e->object(), own);
        auto *widget = qobject_cast<QWidget *>(e->object());
        h.inShownWindow = widget ? widget->window()->isVisible() : h.showing;
        if (QAccessibleInterface *iface = e->accessibleInterface())
            h.name = iface->text(QAccessible::Name);
        for (HeardEvents *r : s_live)
            r->m_heard.push_back(h);
    }

    static inline std::vector<HeardEvents *> s_live;
    static inline QAccessible::UpdateHandler s_previous = nullptr;
    static inline bool s_wasActive = false;
    std::vector<Heard> m_heard;
};
