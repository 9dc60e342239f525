#pragma once

#include <QString>

#include <optional>

class OperateHost;

// One panel's hold on its item and operate slot: taken at opening, given back at closing. While it is held
// the item's controller is the slot + 16 and flags character 1 is "A".
class OperateSession
{
public:
    static constexpr int kControllerBase = 16;

    // Takes the first free slot for the item; nothing when all eight are in use or there is no such item.
    static std::optional<OperateSession> begin(OperateHost &host, int itemIndex);
    // The same for a row key ("L" and the item's 1-based position); itemIndex receives the 0-based position.
    static std::optional<OperateSession> beginForRow(OperateHost &host, const QString &rowKey, int &itemIndex);

    int slot() const { return m_slot; }
    // Gives the slot back and frees the item under finalIndex. When "Update Item" put a copy in place of the
    // operated record, pass that record as replacedIndex: it is freed as well, so that an Undo that brings
    // it back does not find it held by a panel that no longer exists.
    void end(OperateHost &host, int finalIndex, std::optional<int> replacedIndex = std::nullopt);

private:
    explicit OperateSession(int slot) : m_slot(slot) {}
    int m_slot;
    bool m_ended = false;
};
