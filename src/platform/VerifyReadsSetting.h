// The user's choice of reading backups, macro retrieves and CV reads twice (on unless turned off for speed),
// kept in the setting Main/VerifyReads as "1" or "0".
#pragma once

#include "platform/Settings.h"

#include <QString>

namespace verifyreads {

inline QString section() { return QStringLiteral("Main"); }
inline QString key() { return QStringLiteral("VerifyReads"); }
// The same setting as one path, for readers that take "Section/Key".
inline QString path() { return section() + QLatin1Char('/') + key(); }

inline bool fromText(const QString &value) { return value != QLatin1String("0"); }
inline bool enabled(const Settings &s) { return fromText(s.GetSetting(section(), key(), QStringLiteral("1"))); }
inline void setEnabled(Settings &s, bool on)
{
    s.SaveSetting(section(), key(), on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace verifyreads
