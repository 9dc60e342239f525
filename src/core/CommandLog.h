// The command log behind the diagnostics window: the activity lines (one per queue write and per queue send)
// and the queue view (line n mirrors queue entry n). The window shows them; writers add to them here.
#pragma once

#include <QObject>
#include <QStringList>

class CommandLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxActivityLines = 500;
    static constexpr int TrimLines = 100;

    explicit CommandLog(QObject *parent = nullptr);

    // Adds a line at the end; past 500 lines the 100 lines after the first are dropped (401 remain).
    void addActivity(const QString &line);
    // Sets line `index` of the queue view, growing the view with empty lines when it is shorter.
    void setQueueLine(int index, const QString &line);

    const QStringList &activity() const { return m_activity; }
    const QStringList &queueView() const { return m_queue; }

signals:
    void activityAdded(const QString &line);
    void activityTrimmed();
    void queueLineSet(int index, const QString &line);

private:
    QStringList m_activity;
    QStringList m_queue;
};
