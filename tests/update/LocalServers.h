// The maker's FTP server and web host for the update tests, run by update_servers.py on 127.0.0.1: started by
// the test, ready once it has printed its ports, ended when the test lets it go.
#pragma once

#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

class LocalServers
{
public:
    static inline const QString user = QStringLiteral("morvane-updates");
    static inline const QString password = QStringLiteral("not-a-real-secret");

    ~LocalServers()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.closeWriteChannel();
        if (!m_proc.waitForFinished(10000)) {
            m_proc.kill();
            m_proc.waitForFinished(10000);
        }
    }

    bool start()
    {
        if (!QDir(m_root.path()).mkpath(QStringLiteral("public_html/download_files")))
            return false;
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        m_proc.start(QStringLiteral(MORVANE_TEST_PYTHON),
                     {QStringLiteral(MORVANE_TEST_SERVERS), m_root.path(), user, password});
        if (!m_proc.waitForStarted(60000))
            return false;
        if (!QTest::qWaitFor([&] { return m_proc.canReadLine() || m_proc.state() == QProcess::NotRunning; }, 60000))
            return false;
        const QStringList ports = QString::fromLatin1(m_proc.readLine()).trimmed().split(QLatin1Char(' '));
        if (ports.size() != 4 || ports.at(0) != QLatin1String("ports"))
            return false;
        ftpPort = ports.at(1).toInt();
        webPort = ports.at(2).toInt();
        silentPort = ports.at(3).toInt();
        return true;
    }

    // Puts a file where the update account finds it.
    void publish(const QString &name, const QByteArray &bytes)
    {
        QFile f(QDir(m_root.path()).filePath(QStringLiteral("public_html/download_files/") + name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The request lines the web host has answered so far.
    QStringList webRequests()
    {
        while (m_proc.canReadLine())
            m_requests << QString::fromLatin1(m_proc.readLine()).trimmed();
        return m_requests;
    }

    // Points the update settings at these servers, logging in anonymously: the FTP server offers no TLS, and
    // the account's password is sent over TLS only.
    void configure(Settings &settings) const
    {
        const QString u = QStringLiteral("Update");
        settings.SaveSetting(u, QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
        settings.SaveSetting(u, QStringLiteral("FtpPort"), ftpPort);
        settings.SaveSetting(u, QStringLiteral("WebPort"), webPort);
    }

    int ftpPort = 0, webPort = 0, silentPort = 0;
    // A port where nothing listens: taken from the system and given back.
    static int closedPort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return 1;
        return probe.serverPort();
    }

private:
    QTemporaryDir m_root;
    QProcess m_proc;
    QStringList m_requests;
};
