// The simulator's control channel: one text command per line, answered by zero or more lines and then
// "ok" or "error: ...". Tests use it to change cabs and AIUs, read and set memory, inject faults and read
// the commands the station received.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class SimStation;

class SimControl
{
public:
    SimControl(SimStation &station, std::function<QString()> path, std::function<void(int)> hangUp);

    QStringList execute(const QString &line);
    static QString help();

private:
    SimStation &m_station;
    std::function<QString()> m_path;
    std::function<void(int)> m_hangUp;
};
