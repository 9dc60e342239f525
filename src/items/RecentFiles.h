// The eight most recently used item-list files, newest first, kept in settings section MRUFiles with the
// oldest entry under key "0".
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

class RecentFiles
{
public:
    static constexpr int MaxEntries = 8;

    explicit RecentFiles(QSettings &settings) : m_settings(settings) {}

    const QStringList &entries() const { return m_entries; } // sMRUList 0..iMRUTop
    int iMRUTop() const { return int(m_entries.size()) - 1; }

    void AddMRUFile(const QString &path);
    int FindMRUFile(const QString &path) const;
    void MoveMRUFileTop(const QString &path, int index);
    void LoadMRUList();
    void SaveMRUList();
    // Puts the list back as `entries` (newest first) and stores it whole in place of the section.
    void ReplaceMRUList(const QStringList &entries);
    // Empties the list. The stored section goes when it held two or more entries; either way an empty key
    // "0" is left, so the next LoadMRUList finds nothing.
    void ClearMRUList();

private:
    void InsertMRUFile(const QString &path);

    QSettings &m_settings;
    QStringList m_entries;
};
