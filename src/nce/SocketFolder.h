// Where a listening D-Bus socket of ours lies: in the folder asked for while the path fits, else in a short private
// folder of our own, made on first need and removed with this object. QtCore only and inline, beside the protocol,
// the one folder the command server may include, so that both programs share the rule.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class SocketFolder
{
public:
    // The longest path a listening socket's file may have. The kernel takes 107 bytes, but the D-Bus library
    // refuses a unix:path longer than 99 with "Socket name too long".
    static constexpr int kMaxPath = 99;

    // The name the command server listens under while it sets up; it moves the socket to `path` once it serves,
    // so that a client waiting for `path` always finds a server that takes it.
    static QString startingPath(const QString &path) { return path + QStringLiteral(".starting"); }

    // True when a server can listen at `path`: the longer name it first listens under fits too.
    static bool fits(const QString &path) { return QFile::encodeName(startingPath(path)).size() <= kMaxPath; }

    // The path for the socket `name` in `folder` when it fits there, else in the short folder. Empty, with
    // error() saying why, when no folder can hold it.
    QString pathFor(const QString &folder, const QString &name)
    {
        m_error.clear();
        const QString wanted = QDir(folder).filePath(name);
        if (!folder.isEmpty() && fits(wanted))
            return wanted;
        if (!m_short) {
            // The system's temporary folder, unless that one is too deep itself.
            const QString pattern = QStringLiteral("/morvane-XXXXXX");
            QString base = QDir::tempPath();
            if (!fits(base + pattern + QLatin1Char('/') + name))
                base = QStringLiteral("/tmp");
            m_short = std::make_unique<QTemporaryDir>(base + pattern);
        }
        if (!m_short->isValid()) {
            m_error = QStringLiteral("No folder for the socket %1: %2").arg(name, m_short->errorString());
            m_short.reset();
            return {};
        }
        const QString path = QDir(m_short->path()).filePath(name);
        if (!fits(path)) {
            m_error = QStringLiteral("The socket's path is too long: %1").arg(path);
            return {};
        }
        return path;
    }

    QString error() const { return m_error; }

private:
    std::unique_ptr<QTemporaryDir> m_short;
    QString m_error;
};
