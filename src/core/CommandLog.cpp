#include "core/CommandLog.h"

CommandLog::CommandLog(QObject *parent) : QObject(parent) {}

void CommandLog::addActivity(const QString &line)
{
    m_activity.append(line);
    emit activityAdded(line);
    if (m_activity.size() > MaxActivityLines) {
        m_activity.remove(1, TrimLines);
        emit activityTrimmed();
    }
}

void CommandLog::setQueueLine(int index, const QString &line)
{
    if (index < 0)
        return;
    while (m_queue.size() <= index)
        m_queue.append(QString());
    m_queue[index] = line;
    emit queueLineSet(index, line);
}
