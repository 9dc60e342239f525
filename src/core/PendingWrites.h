// The writes one window has sent to the command station and what became of each: the window shows a value as
// done only once the station acknowledged its write, and names the writes that were lost to a dropped link, an
// emptied queue or a station that did not answer.
#pragma once

#include "core/WriteOutcome.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class CommandQueue;
struct QueueResult;

class PendingWrites : public QObject
{
    Q_OBJECT
public:
    struct Lost {
        int key = 0;
        QString label;
        WriteOutcome outcome = WriteOutcome::NotSent;
    };

    explicit PendingWrites(CommandQueue &queue, QObject *parent = nullptr);

    // Follows one write under the caller's key and the name the user knows it by. A write the queue refused
    // counts as lost at once.
    void follow(const QueueResult &queued, int key, const QString &label);
    // A write sent past the queue under a serial of the queue's (0: it could not be sent).
    void follow(quint64 serial, int key, const QString &label);

    // Writes not settled yet.
    bool waiting() const { return !m_open.empty(); }
    // The writes lost since the last takeLost(), in the order they were followed; forgotten here.
    std::vector<Lost> takeLost();
    bool anyLost() const { return !m_lost.empty(); }

    // The message that names lost writes: `heading`, one line per name with the worst that became of a write of
    // that name, then `tail`.
    static QString lostText(const QString &heading, const std::vector<Lost> &lost, const QString &tail);
    // Its lines: "name  -  what became of it".
    static QStringList lostLines(const std::vector<Lost> &lost);
    static QString outcomeText(WriteOutcome outcome);

signals:
    // A followed write settled; both are emitted where the queue settles it (possibly inside a clear):
    // a receiver changes its state here and shows nothing.
    void acknowledged(int key);
    void lost(int key, WriteOutcome outcome);
    // Posted to the event loop once no followed write is open any more: a receiver may show what was lost.
    void allSettled();

private:
    void onSettled(quint64 serial, WriteOutcome outcome);
    void settleLater();

    struct Open {
        quint64 serial = 0;
        int key = 0;
        QString label;
    };
    std::map<quint64, Open> m_open;
    std::vector<Lost> m_lost;
    bool m_reportPosted = false;
};
