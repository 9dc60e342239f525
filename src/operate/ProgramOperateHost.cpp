#include "operate/ProgramOperateHost.h"

#include "core/MorvaneState.h"
#include "core/clsItem.h"

ProgramOperateHost::ProgramOperateHost(MorvaneState &state, std::vector<clsItem> &itemList)
    : m_state(state), m_items(itemList), m_entries{{{state.opBuff, 1},
                                                    {state.opBuff, 2},
                                                    {state.opBuff, 3},
                                                    {state.opBuff, 4},
                                                    {state.opBuff, 5},
                                                    {state.opBuff, 6},
                                                    {state.opBuff, 7},
                                                    {state.opBuff, 8}}}
{
}

clsItem *ProgramOperateHost::item(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return nullptr;
    return &m_items[std::size_t(index)];
}

int ProgramOperateHost::appendItem(const clsItem &item)
{
    m_items.push_back(item);
    if (listGrown)
        listGrown();
    return int(m_items.size()) - 1;
}

void ProgramOperateHost::refreshItemList()
{
    if (refresh)
        refresh();
}

void ProgramOperateHost::setListCell(const QString &rowKey, const QString &column, const QString &text)
{
    if (cellWriter)
        cellWriter(rowKey, column, text);
}

void ProgramOperateHost::markListEdited()
{
    if (listEdited)
        listEdited();
}

void ProgramOperateHost::markAccessoryStatusChanged()
{
    if (accessoryStatusChanged)
        accessoryStatusChanged();
}

void ProgramOperateHost::markLocoTrackChanged()
{
    if (locoTrackChanged)
        locoTrackChanged();
}

void ProgramOperateHost::showListChangedMark()
{
    if (changedMark)
        changedMark();
}

void ProgramOperateHost::setOperateLock()
{
    if (operateLock)
        operateLock();
}

int ProgramOperateHost::takeOperateSlot()
{
    const int slot = m_state.opBuff.takePanelSlot();
    if (slot > 0)
        ++m_state.iOperateCount;
    return slot;
}

void ProgramOperateHost::releaseOperateSlot(int slot)
{
    m_state.opBuff.releasePanelSlot(slot);
    if (m_state.iOperateCount > 0)
        --m_state.iOperateCount;
}

OperateEntry &ProgramOperateHost::operateEntry(int slot) { return m_entries[std::size_t(qBound(1, slot, 8) - 1)]; }

bool ProgramOperateHost::nceUsb() const { return m_state.link().bNCEUSB; }

bool ProgramOperateHost::linkConnected() const { return m_state.link().bConnected; }

void ProgramOperateHost::initiateEmStop()
{
    if (emergencyStop)
        emergencyStop();
}

bool ProgramOperateHost::takeLink() { return linkTaker ? linkTaker() : false; }

void ProgramOperateHost::giveLink()
{
    if (linkGiver)
        linkGiver();
}

void ProgramOperateHost::clampCurrentRow()
{
    if (currentRowClamper)
        currentRowClamper();
}

void ProgramOperateHost::readTurnoutStates()
{
    if (turnoutStateReader)
        turnoutStateReader();
}
