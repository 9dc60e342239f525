// What the tutorial's example files change in the user's settings: the last item list and its folder, the
// last mimic set and its folder, the route lists' folder and the recent files. Taken when the tutorial opens
// and put back when it ends, so that the next start opens the user's own files, not the examples.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class Settings;

class TutorialTraces
{
public:
    // The values as they stand now (a key not stored is remembered as not stored), and the recent files.
    static TutorialTraces take(const Settings &settings, QStringList recentFiles);

    // Writes the remembered values back and removes those that were not stored.
    void putBack(Settings &settings) const;
    const QStringList &recentFiles() const { return m_recentFiles; }

private:
    std::vector<std::pair<QString, std::optional<QString>>> m_values; // key of section Main, value
    QStringList m_recentFiles;
};
