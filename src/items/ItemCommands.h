// Enabled, visible, checked state and caption of the menu entries and toolbar buttons the item list
// drives, by their names ("mnuEditCut"; toolbar buttons as "button:" and the key, "button:Cut").
// The window binds its actions to these entries; the logic sets them without knowing the window. Setting a check
// mark, a caption or a showing never switches an entry on or off: only setEnabled does.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class ItemCommands : public QObject
{
    Q_OBJECT
public:
    struct Entry {
        bool enabled = false;
        bool enabledSet = false; // the list has switched the entry on or off; else the window's own state holds
        bool visible = true;
        bool visibleSet = false; // the list has shown or hidden the entry; else the window's own state holds
        bool checked = false;
        std::optional<QString> caption;
    };

    using QObject::QObject;

    static QString button(const QString &key) { return QStringLiteral("button:") + key; }

    void setEnabled(const QString &name, bool on);
    void setVisible(const QString &name, bool on);
    void setChecked(const QString &name, bool on);
    void setCaption(const QString &name, const QString &caption);
    // Several entries at once.
    void setEnabled(std::initializer_list<const char *> names, bool on);
    void setVisible(std::initializer_list<const char *> names, bool on);

    Entry entry(const QString &name) const { return m_entries.value(name); }
    bool enabled(const QString &name) const { return m_entries.value(name).enabled; }
    bool visible(const QString &name) const { return m_entries.value(name).visible; }
    bool checked(const QString &name) const { return m_entries.value(name).checked; }

signals:
    void changed(const QString &name);

private:
    QHash<QString, Entry> m_entries;
};
