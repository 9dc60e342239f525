#include "items/ItemCommands.h"

void ItemCommands::setEnabled(const QString &name, bool on)
{
    Entry &e = m_entries[name];
    e.enabledSet = true;
    if (e.enabled != on) {
        e.enabled = on;
        emit changed(name);
    }
}

void ItemCommands::setVisible(const QString &name, bool on)
{
    Entry &e = m_entries[name];
    if (e.visible != on || !e.visibleSet) {
        e.visible = on;
        e.visibleSet = true;
        emit changed(name);
    }
}

void ItemCommands::setChecked(const QString &name, bool on)
{
    Entry &e = m_entries[name];
    if (e.checked != on) {
        e.checked = on;
        emit changed(name);
    }
}

void ItemCommands::setCaption(const QString &name, const QString &caption)
{
    Entry &e = m_entries[name];
    if (e.caption != caption) {
        e.caption = caption;
        emit changed(name);
    }
}

void ItemCommands::setEnabled(std::initializer_list<const char *> names, bool on)
{
    for (const char *n : names)
        setEnabled(QString::fromLatin1(n), on);
}

void ItemCommands::setVisible(std::initializer_list<const char *> names, bool on)
{
    for (const char *n : names)
        setVisible(QString::fromLatin1(n), on);
}
