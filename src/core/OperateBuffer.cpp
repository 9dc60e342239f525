/*
 * Keeps two separate records for up to eight operate panels: a text map of which panel positions
 * are taken, and a ring of command slots that the link tick drains in turn. A panel sends into its
 * slot, and `takeNextPending` hands the slot to the tick and frees it. `settled` and `linkLost`
 * then call the handlers each panel set with `setReports`.
 */
#include "core/OperateBuffer.h"

int OperateBuffer::takePanelSlot()
{
    // The first free character wins. For example, the map "AADDDDDD" gives p = 2, which is marked
    // "A" and answered as position 3.
    const qsizetype p = OperateSlots.indexOf(QLatin1Char('D'));
    if (p < 0 || p >= Slots)
        return 0;
    OperateSlots[p] = QLatin1Char('A');
    return static_cast<int>(p) + 1;
}

void OperateBuffer::releasePanelSlot(int position)
{
    // Positions outside 1-8, or beyond a map that has become shorter, are ignored.
    if (position >= 1 && position <= Slots && OperateSlots.size() >= position)
        OperateSlots[position - 1] = QLatin1Char('D');
}

bool OperateBuffer::anyPanelSlotInUse() const { return OperateSlots.contains(QLatin1Char('A'), Qt::CaseInsensitive); }

void OperateBuffer::send(int slot, const QByteArray &command)
{
    if (slot < 0 || slot >= Slots)
        return;
    OpCmndBuff[static_cast<size_t>(slot)].state = QStringLiteral("1");
    OpCmndBuff[static_cast<size_t>(slot)].command = command;
    bOpCmndPending = true;
}

std::optional<int> OperateBuffer::takeNextPending()
{
    const int start = iOpBuffIndex;
    // Example: with the index at 6 and only slot 1 pending, the loop checks 6, 7, 0 and 1, answers
    // 1 and leaves the index at 2. A full circle with nothing found leaves the index where it
    // started.
    while (OpCmndBuff[static_cast<size_t>(iOpBuffIndex)].state != QLatin1String("1")) {
        iOpBuffIndex = (iOpBuffIndex + 1) % Slots;
        if (iOpBuffIndex == start) {
            bOpCmndPending = false;
            return std::nullopt;
        }
    }
    const int slot = iOpBuffIndex;
    OpCmndBuff[static_cast<size_t>(slot)].state = QStringLiteral("0");
    iOpBuffIndex = (iOpBuffIndex + 1) % Slots;
    return slot;
}

void OperateBuffer::dropAll()
{
    for (OperateSlot &s : OpCmndBuff)
        s.state = QStringLiteral("0");
    bOpCmndPending = false;
}

void OperateBuffer::setReports(int slot, Reports reports)
{
    if (slot >= 0 && slot < Slots)
        m_reports[static_cast<size_t>(slot)] = std::move(reports);
}

void OperateBuffer::settled(int slot, const QByteArray &command, WriteOutcome outcome) const
{
    if (slot >= 0 && slot < Slots && m_reports[static_cast<size_t>(slot)].settled)
        m_reports[static_cast<size_t>(slot)].settled(command, outcome);
}

void OperateBuffer::linkLost() const
{
    // A copy: a handler may close its panel, which clears its own entry.
    const auto reports = m_reports;
    for (const Reports &r : reports)
        if (r.linkLost)
            r.linkLost();
}

void OperateBuffer::reset()
{
    OperateSlots = QStringLiteral("DDDDDDDD");
    for (OperateSlot &s : OpCmndBuff)
        s.state = QStringLiteral("0");
}
