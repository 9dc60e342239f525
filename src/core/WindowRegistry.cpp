#include "core/WindowRegistry.h"

WindowRegistry::WindowRegistry(QObject *parent) : QObject(parent) {}

void WindowRegistry::add(QObject *window, const QString &tag)
{
    if (!window)
        return;
    for (Entry &e : m_entries) {
        if (e.window == window) {
            e.tag = tag;
            return;
        }
    }
    m_entries.append({window, tag});
    connect(window, &QObject::destroyed, this, [this](QObject *gone) {
        m_entries.removeIf([gone](const Entry &e) { return e.window.isNull() || e.window == gone; });
    });
}

void WindowRegistry::remove(QObject *window)
{
    m_entries.removeIf([window](const Entry &e) { return e.window.isNull() || e.window == window; });
}

QString WindowRegistry::tagOf(const QObject *window) const
{
    for (const Entry &e : m_entries)
        if (e.window == window)
            return e.tag;
    return {};
}

QObject *WindowRegistry::find(const QString &tag) const
{
    for (const Entry &e : m_entries)
        if (!e.window.isNull() && e.tag == tag)
            return e.window.data();
    return nullptr;
}

QList<QObject *> WindowRegistry::withPrefix(const QString &prefix) const
{
    QList<QObject *> out;
    for (const Entry &e : m_entries)
        if (!e.window.isNull() && e.tag.startsWith(prefix))
            out.append(e.window.data());
    return out;
}
