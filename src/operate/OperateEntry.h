#pragma once

#include <QByteArray>

#include <functional>

// A panel's own entry of the operate buffer, as the panel sees it: the link takes a pending command from it
// on its next tick; a newer write replaces a command not yet taken.
class OperateEntry
{
public:
    virtual ~OperateEntry() = default;
    virtual bool pending() const = 0;
    virtual void write(const QByteArray &command) = 0;
    // Forgets a command not yet taken.
    virtual void drop() = 0;
    // Where the panel hears of each of its commands that the station acknowledged, and of the link's loss;
    // empty functions when it closes.
    virtual void setReports(std::function<void(const QByteArray &)> delivered, std::function<void()> linkLost) = 0;
};
