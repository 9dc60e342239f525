/*
 * Keeps a newest-first list of at most eight paths in m_entries and mirrors it into settings
 * section MRUFiles. AddMRUFile either inserts a path or moves an existing one to the top, then
 * saves. Loading replays the stored keys through AddMRUFile, so the stored order is rebuilt and
 * duplicates collapse.
 */
#include "items/RecentFiles.h"

void RecentFiles::AddMRUFile(const QString &path)
{
    const int index = FindMRUFile(path);
    if (index < 0)
        InsertMRUFile(path);
    else
        MoveMRUFileTop(path, index);
    SaveMRUList();
}

int RecentFiles::FindMRUFile(const QString &path) const
{
    // The comparison ignores case, so "C:\a.lst" and "c:\A.LST" count as one entry.
    const QString upper = path.toUpper();
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].toUpper() == upper)
            return i;
    }
    return -1;
}

void RecentFiles::InsertMRUFile(const QString &path)
{
    m_entries.prepend(path);
    // Only the oldest entries fall off the end: a ninth entry drops the last one.
    while (m_entries.size() > MaxEntries)
        m_entries.removeLast();
}

void RecentFiles::MoveMRUFileTop(const QString &path, int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    // A copy is taken first because `path` may refer to the very entry that removeAt destroys.
    const QString copy = path;
    m_entries.removeAt(index);
    m_entries.prepend(copy);
    SaveMRUList();
}

void RecentFiles::LoadMRUList()
{
    m_entries.clear();
    m_settings.beginGroup(QStringLiteral("MRUFiles"));
    QStringList stored;
    // Keys are read from "0" upward, at most 64 of them, stopping at the first empty or missing
    // key. Key "0" holds the oldest entry and is added first, so each later one is prepended above
    // it. For example, keys 0="a" and 1="b" give the list [b, a].
    for (int k = 0; k < 64; ++k) {
        const QString v = m_settings.value(QString::number(k), QString()).toString();
        if (v.isEmpty())
            break;
        stored << v;
    }
    m_settings.endGroup();
    for (const auto &v : stored)
        AddMRUFile(v);
}

void RecentFiles::SaveMRUList()
{
    m_settings.beginGroup(QStringLiteral("MRUFiles"));
    const int top = iMRUTop();
    // Entry i goes to key top-i. With three entries, the newest is written to "2" and the oldest
    // to "0".
    for (int i = 0; i <= top; ++i)
        m_settings.setValue(QString::number(top - i), m_entries[i]);
    m_settings.endGroup();
}

void RecentFiles::ReplaceMRUList(const QStringList &entries)
{
    m_entries = entries.mid(0, MaxEntries);
    // The section is written anew: a shorter list leaves no older keys behind to be read back as recent.
    m_settings.remove(QStringLiteral("MRUFiles"));
    SaveMRUList();
}

void RecentFiles::ClearMRUList()
{
    if (iMRUTop() >= 1)
        m_settings.remove(QStringLiteral("MRUFiles"));
    m_entries.clear();
    m_settings.setValue(QStringLiteral("MRUFiles/0"), QString());
}
