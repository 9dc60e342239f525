// A serial line wired straight to an in-process simulated station: what the server writes is fed to the
// station at the line's current rate and its replies wait to be read. Records every write for the tests.
#pragma once

#include "SerialLink.h"
#include "SimStation.h"

#include <QList>
#include <QMap>
#include <memory>

// The stations on the simulated machine, by device path, and what happened on their lines.
struct SimBench {
    QMap<QString, SimStation *> stations;
    QStringList unplugged;             // paths whose open fails and whose open lines fail to write
    QList<QByteArray> writes;          // every write on any line, in order
    QList<LinkTimeouts> writeTimeouts; // the time-outs in force at each write
    int opens = 0;
};

class SimLink final : public SerialLink
{
public:
    explicit SimLink(SimBench &bench) : m_bench(bench) {}

    bool open(const QString &path) override
    {
        if (!m_bench.stations.contains(path) || m_bench.unplugged.contains(path))
            return false;
        m_path = path;
        m_open = true;
        ++m_bench.opens;
        return true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    int handle() const override { return m_open ? 5 : 0; }
    qint32 baudRate() const override { return m_open ? m_baud : 0; }
    bool setLine(qint32 baud) override
    {
        if (!m_open)
            return false;
        m_baud = baud;
        return true;
    }
    void setTimeouts(const LinkTimeouts &t) override { m_timeouts = t; }
    LinkTimeouts timeouts() const override { return m_timeouts; }
    bool purge() override
    {
        m_in.clear();
        return m_open;
    }
    bool write(const QByteArray &bytes) override
    {
        if (!m_open || m_bench.unplugged.contains(m_path))
            return false;
        m_bench.writes << bytes;
        m_bench.writeTimeouts << m_timeouts;
        for (const auto &reply : m_bench.stations[m_path]->feed(bytes, m_baud))
            m_in += reply.bytes;
        return true;
    }
    QByteArray read(int count) override
    {
        const QByteArray out = m_in.left(count);
        m_in.remove(0, out.size());
        return out;
    }
    qint64 bytesWaitingIn() const override { return m_in.size(); }
    qint64 bytesWaitingOut() const override { return 0; }

private:
    SimBench &m_bench;
    QString m_path;
    bool m_open = false;
    qint32 m_baud = 9600;
    LinkTimeouts m_timeouts;
    QByteArray m_in;
};
