#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {
QString path(const QString &section, const QString &key) { return section + QLatin1Char('/') + key; }

// The settings hold the update account's password: the file is readable by its owner only. QSettings rewrites
// the file through a save file that keeps the permissions of the file it replaces, so the file is made (or
// tightened) to owner-only before the first write.
void keepOwnerOnly(const QString &fileName)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(fileName);
    if (file.exists()) {
        if ((file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
            file.setPermissions(ownerOnly);
        return;
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        file.close();
}
} // namespace

Settings::Settings()
    : m_store(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morvane"),
                                          QStringLiteral("Morvane")))
{
    keepOwnerOnly(m_store->fileName());
}

Settings::Settings(const QString &filePath) : m_store(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    keepOwnerOnly(m_store->fileName());
}

Settings::~Settings() = default;

QString Settings::storeProblem()
{
    // Every file the store reads: the application's and the organisation's, in the user's and the system's folders.
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        for (const QString &name : {QStringLiteral("Morvane/Morvane.conf"), QStringLiteral("Morvane.conf")}) {
            const QString file = QDir(folder).filePath(name);
            struct stat st {};
            if (::stat(QFile::encodeName(file).constData(), &st) != 0)
                continue;
            if (!S_ISREG(st.st_mode))
                return QStringLiteral("The settings file\r\n%1\r\nis not a regular file (a device, a pipe or a folder).")
                    .arg(file);
            if (st.st_size > kMaxFileSize)
                return QStringLiteral("The settings file\r\n%1\r\nis %2 MB, far larger than settings can be.")
                    .arg(file)
                    .arg(double(st.st_size) / (1024 * 1024), 0, 'f', 1);
        }
    }
    return {};
}

QString Settings::GetSetting(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QVariant v = m_store->value(path(section, key));
    if (!v.isValid())
        return defaultValue;
    return v.toString();
}

int Settings::GetInt(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = GetSetting(section, key).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : defaultValue;
}

bool Settings::Contains(const QString &section, const QString &key) const
{
    return m_store->contains(path(section, key));
}

void Settings::SaveSetting(const QString &section, const QString &key, const QString &value)
{
    m_store->setValue(path(section, key), value);
}

void Settings::SaveSetting(const QString &section, const QString &key, int value)
{
    SaveSetting(section, key, QString::number(value));
}

void Settings::DeleteSetting(const QString &section, const QString &key) { m_store->remove(path(section, key)); }

void Settings::Sync() { m_store->sync(); }

QString Settings::FileName() const { return m_store->fileName(); }
