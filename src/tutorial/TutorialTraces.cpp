/*
 * Records, for each key of section Main listed in kTracedKeys, its value or the fact that it was
 * absent, together with the recent files, and later writes them back. putBack saves each recorded
 * value and deletes each key that was absent when take ran. The recent files are only held, for
 * the caller to read through recentFiles().
 */
#include "tutorial/TutorialTraces.h"

#include "platform/Settings.h"

namespace {
const QString kTracedSection = QStringLiteral("Main");
// Every key of section Main that the tutorial's example files are written to.
const char *const kTracedKeys[] = {"LastListFile", "LastListDir", "LastMimicFile", "LastMimicDir", "LastRouteDir"};
} // namespace

TutorialTraces TutorialTraces::take(const Settings &settings, QStringList recentFiles)
{
    TutorialTraces t;
    for (const char *key : kTracedKeys) {
        const QString k = QLatin1String(key);
        t.m_values.emplace_back(k, settings.Contains(kTracedSection, k)
                                       ? std::optional(settings.GetSetting(kTracedSection, k))
                                       : std::nullopt);
    }
    t.m_recentFiles = std::move(recentFiles);
    return t;
}

void TutorialTraces::putBack(Settings &settings) const
{
    for (const auto &[key, value] : m_values) {
        if (value)
            settings.SaveSetting(kTracedSection, key, *value);
        else
            settings.DeleteSetting(kTracedSection, key);
    }
}
