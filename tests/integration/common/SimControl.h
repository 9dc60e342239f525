// The simulated station's control channel (ncesim's standard input and output). Every request carries a tag
// of its own and only answer lines with that tag are taken, so a late answer to an earlier request can never
// be read as a later one's. The caller's event loop keeps running while it waits.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdint>

struct SimAnswer {
    bool ok = false;
    QStringList lines; // the answer lines before "ok", without the tag
    QString error;     // the simulator's "error: ..." line, or why no answer came
};

class SimControl
{
public:
    explicit SimControl(QProcess &sim) : m_sim(sim) {}

    SimAnswer request(const QString &command, int waitMs = 60000)
    {
        const QString tag = QStringLiteral("@%1 ").arg(++m_requests);
        m_sim.write((tag + command).toUtf8() + '\n');
        SimAnswer answer;
        QDeadlineTimer deadline(waitMs);
        while (!deadline.hasExpired()) {
            while (m_sim.canReadLine()) {
                const QString line = QString::fromUtf8(m_sim.readLine()).trimmed();
                if (!line.startsWith(tag))
                    continue;
                const QString text = line.mid(tag.size());
                if (text == QLatin1String("ok")) {
                    answer.ok = true;
                    return answer;
                }
                if (text.startsWith(QLatin1String("error"))) {
                    answer.error = text;
                    return answer;
                }
                answer.lines << text;
            }
            if (m_sim.state() == QProcess::NotRunning) {
                answer.error = QStringLiteral("the simulator has ended");
                return answer;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            m_sim.waitForReadyRead(20);
        }
        answer.error = QStringLiteral("no answer to \"%1\"").arg(command);
        return answer;
    }

    // The station's memory from `from` on, `length` bytes; a request that fails adds its error to `errors`.
    QByteArray dump(std::uint32_t from, int length, QStringList *errors = nullptr)
    {
        QByteArray bytes;
        for (int off = 0; off < length; off += 4096) {
            const SimAnswer a = request(QStringLiteral("dump %1 %2")
                                            .arg(from + off, 4, 16, QLatin1Char('0'))
                                            .arg(std::min(4096, length - off)));
            note(a, errors);
            for (const QString &l : a.lines)
                bytes += QByteArray::fromHex(l.toLatin1());
        }
        return bytes;
    }

    // Writes `bytes` into the station's memory at `at`, 64 bytes a request.
    void poke(std::uint32_t at, const QByteArray &bytes, QStringList *errors = nullptr)
    {
        for (int off = 0; off < bytes.size(); off += 64)
            note(request(QStringLiteral("poke %1 %2")
                             .arg(at + off, 4, 16, QLatin1Char('0'))
                             .arg(QString::fromLatin1(bytes.mid(off, 64).toHex(' ')))),
                 errors);
    }

private:
    static void note(const SimAnswer &a, QStringList *errors)
    {
        if (!a.ok && errors)
            *errors << a.error;
    }

    QProcess &m_sim;
    int m_requests = 0;
};
