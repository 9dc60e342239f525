#pragma once

#include "operate/OperateBufferEntry.h"
#include "operate/OperateHost.h"

#include <array>
#include <functional>
#include <vector>

class MorvaneState;

// The operate panels' host in the running program: the item table and the operate buffer of the state
// object, and hooks that the main window fills for what other subsystems own (the list view, the undo ring,
// the locks, the link's handshake and the emergency stop). An empty hook does nothing.
class ProgramOperateHost : public OperateHost
{
public:
    ProgramOperateHost(MorvaneState &state, std::vector<clsItem> &itemList);

    clsItem *item(int index) override;
    int appendItem(const clsItem &item) override;
    void refreshItemList() override;
    void setListCell(const QString &rowKey, const QString &column, const QString &text) override;
    void markListEdited() override;
    void showListChangedMark() override;
    void setOperateLock() override;
    void markAccessoryStatusChanged() override;
    void markLocoTrackChanged() override;
    void clampCurrentRow() override;
    int takeOperateSlot() override;
    void releaseOperateSlot(int slot) override;
    OperateEntry &operateEntry(int slot) override;
    bool nceUsb() const override;
    bool linkConnected() const override;
    void initiateEmStop() override;
    bool takeLink() override;
    void giveLink() override;
    void readTurnoutStates() override;

    std::function<void()> refresh;
    // The item list's count, and its marks of changed accessory states and tracked locos.
    std::function<void()> listGrown, accessoryStatusChanged, locoTrackChanged;
    // The list keeps its current row among the shown rows.
    std::function<void()> currentRowClamper;
    std::function<void(const QString &rowKey, const QString &column, const QString &text)> cellWriter;
    // The list's changed mark (bListChanged, the " @") and a new undo state.
    std::function<void()> listEdited;
    std::function<void()> changedMark;
    std::function<void()> operateLock;
    std::function<void()> emergencyStop;
    // The exclusive-link handshake: answers whether the link was granted.
    std::function<bool()> linkTaker;
    std::function<void()> linkGiver;
    std::function<void()> turnoutStateReader;

private:
    MorvaneState &m_state;
    std::vector<clsItem> &m_items;
    std::array<OperateBufferEntry, 8> m_entries;
};
