// A simulated station (ncesim) on a pseudo-terminal for the end-to-end tests: started with a symlink to its terminal
// and a log of every command it receives, driven through its control channel, ended with the test.
#pragma once

#include "SimControl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <functional>

inline QString binDir() { return qEnvironmentVariable("MORVANE_BIN_DIR"); }

// Runs the event loop until `done` holds or `limitMs` has passed.
inline bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.hasExpired(limitMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

class Sim
{
public:
    // `system` as ncesim's --system; `link` the symlink to its terminal; `log` the file of the commands it receives.
    Sim(const QString &system, const QString &link, const QString &log) : m_link(link), m_log(log) { start(system); }
    ~Sim() { stop(); }

    bool started() const { return m_started; }
    // The station switched off and another (`system`, with memory of its own) switched on in its place, on the same
    // link; its commands go on in the same log.
    bool restartAs(const QString &system)
    {
        stop();
        QFile::remove(m_link);
        start(system);
        return m_started;
    }
    bool control(const QString &line) { return m_control.request(line).ok; }
    SimAnswer request(const QString &line) { return m_control.request(line); }
    QByteArray dump(std::uint32_t at, int length) { return m_control.dump(at, length); }
    void poke(std::uint32_t at, const QByteArray &bytes) { m_control.poke(at, bytes); }
    // The simulator's own account of itself (power, resets, baud rate, ...), one fact a line.
    QStringList state() { return m_control.request(QStringLiteral("state")).lines; }
    // The commands received so far, in hex, one a line.
    QStringList received() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void stop()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.terminate();
        if (!m_proc.waitForFinished(3000)) {
            m_proc.kill();
            m_proc.waitForFinished(1000);
        }
    }

private:
    void start(const QString &system)
    {
        m_proc.setProgram(binDir() + QStringLiteral("/ncesim"));
        m_proc.setArguments(
            {QStringLiteral("--system"), system, QStringLiteral("--link"), m_link, QStringLiteral("--log"), m_log});
        m_proc.start();
        // The first line is the terminal's path, printed once the link to it is in place. The limits only bound
        // a hang: a loaded machine can take a while to start a program.
        m_started = m_proc.waitForStarted(60000) && waitLine().size() > 0 && QFile::exists(m_link);
    }

    QString waitLine()
    {
        QElapsedTimer t;
        t.start();
        while (!m_proc.canReadLine()) {
            if (t.hasExpired(60000) || m_proc.state() == QProcess::NotRunning)
                return {};
            m_proc.waitForReadyRead(500);
        }
        return QString::fromUtf8(m_proc.readLine()).trimmed();
    }

    QString m_link, m_log;
    QProcess m_proc;
    SimControl m_control{m_proc};
    bool m_started = false;
};
