// The program's settings: the per-user store of the application "Morvane" (an INI text file,
// ~/.config/Morvane/Morvane.conf), read and written as text under `Section/Key`. Every read names its default.
#pragma once

#include <QString>
#include <memory>

class QSettings;

class Settings
{
public:
    // The user's settings file of organisation and application "Morvane".
    Settings();
    // A settings file of its own (tests, tools).
    explicit Settings(const QString &filePath);
    // Why the user's settings files cannot be read safely (one that is a pipe, a device or a folder would hold the
    // reader for good, one far larger than settings grow would fill memory); empty when every one that exists is
    // a regular file of a settings file's size. Asked before the first Settings is made.
    static QString storeProblem();
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
    ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    QString GetSetting(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Reads the text and converts it; a missing value or text that is not a whole number gives the default.
    int GetInt(const QString &section, const QString &key, int defaultValue) const;
    bool Contains(const QString &section, const QString &key) const;

    void SaveSetting(const QString &section, const QString &key, const QString &value);
    void SaveSetting(const QString &section, const QString &key, int value);
    void DeleteSetting(const QString &section, const QString &key);
    // Writes pending changes to the file and takes in changes other processes made.
    void Sync();
    QString FileName() const;

private:
    std::unique_ptr<QSettings> m_store;
};
