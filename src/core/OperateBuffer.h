// The operate buffer: eight slots, one per open operate panel, for speed and function commands where only a
// panel's latest command matters (a newer one overwrites one not yet sent), and the panel slot map.
#pragma once

#include "core/WriteOutcome.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <optional>

struct OperateSlot {
    QString state = QStringLiteral("0"); // "1" a command waits, "0" free
    QByteArray command = QByteArray(1, '\xFF');
};

class OperateBuffer
{
public:
    static constexpr int Slots = 8;

    std::array<OperateSlot, Slots> OpCmndBuff;
    QString OperateSlots = QStringLiteral("DDDDDDDD"); // character k+1: slot k "D" free, "A" in use
    int iOpBuffIndex = 0;
    bool bOpCmndPending = false;

    // A panel opening takes the first free slot: answers its position p (1-8) and marks it "A", or answers 0
    // when all eight are in use.
    int takePanelSlot();
    // A panel closing gives its position p (1-8) back.
    void releasePanelSlot(int position);
    bool anyPanelSlotInUse() const;

    // A panel sends: its slot (0-7) becomes pending with the command, replacing one not yet taken.
    void send(int slot, const QByteArray &command);
    // The link tick's cyclic search from iOpBuffIndex: answers the pending slot found, frees it at once and
    // moves the index behind it; answers nothing and clears bOpCmndPending when no slot is pending.
    std::optional<int> takeNextPending();
    // Unconnected: every slot freed, nothing pending.
    void dropAll();
    // The link group reset: slot map "DDDDDDDD" and every slot freed.
    void reset();

    // What the panel of a slot learns of its commands: what became of each one the link handed to the station
    // (acknowledged, refused, or left unanswered: then the station may hold it), and the loss of the link,
    // told while the slot still holds a command not taken (it is dropped right after). Empty handlers for a
    // free slot.
    struct Reports {
        std::function<void(const QByteArray &command, WriteOutcome outcome)> settled;
        std::function<void()> linkLost;
    };
    void setReports(int slot, Reports reports);
    // The link tick: what became of the command that slot (0-7) sent.
    void settled(int slot, const QByteArray &command, WriteOutcome outcome) const;
    // The link was lost: every panel is told.
    void linkLost() const;

private:
    std::array<Reports, Slots> m_reports;
};
