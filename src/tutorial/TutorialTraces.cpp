#include "tutorial/TutorialTraces.h"

#include "platform/Settings.h"

namespace {
const QString kMain = QStringLiteral("Main");
// Every key of section Main that the tutorial's example files are written to.
const char *const kKeys[] = {"LastListFile", "LastListDir", "LastMimicFile", "LastMimicDir", "LastRouteDir"};
} // namespace

TutorialTraces TutorialTraces::take(const Settings &settings, QStringList recentFiles)
{
    TutorialTraces t;
    for (const char *key : kKeys) {
        const QString k = QLatin1String(key);
        t.m_values.emplace_back(k, settings.Contains(kMain, k) ? std::optional(settings.GetSetting(kMain, k))
                                                               : std::nullopt);
    }
    t.m_recentFiles = std::move(recentFiles);
    return t;
}

void TutorialTraces::putBack(Settings &settings) const
{
    for (const auto &[key, value] : m_values) {
        if (value)
            settings.SaveSetting(kMain, key, *value);
        else
            settings.DeleteSetting(kMain, key);
    }
}
