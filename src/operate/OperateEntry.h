#pragma once

#include "core/WriteOutcome.h"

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
    // Where the panel hears what became of each of its commands handed to the station, and of the link's loss
    // (while a command not taken may still wait in the entry); empty functions when it closes.
    virtual void setReports(std::function<void(const QByteArray &, WriteOutcome)> settled,
                            std::function<void()> linkLost) = 0;
};
