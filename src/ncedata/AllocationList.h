// The item list as the cab allocation window sees it: the current row, the rows found by an address column,
// the items behind them and the marks a cab's recall stack leaves on them.
#pragma once

#include "ncedata/CabAllocation.h"

#include <QString>

#include <optional>
#include <vector>

class AllocationList
{
public:
    enum class Column { Description, PrAddr, ExAddr, Controller };

    virtual ~AllocationList() = default;

    virtual bool listOpen() const = 0;
    virtual int currentRow() const = 0; // 0: none
    virtual QString rowText(int row, Column column) const = 0;
    // The first shown row whose long-address (or short-address) column reads `key`.
    virtual std::optional<int> findRow(const QString &key, bool longColumn) const = 0;
    // The item number n (row key "L" + n) of the current row, and what a recall entry is built from.
    virtual std::optional<int> currentItem() const = 0;
    virtual std::optional<int> rowItem(int row) const = 0;
    // The items that cab `cab` holds (controller 32 + cab) whose address column (long: the long-address one)
    // reads `key`: those a recall entry of that cab stands for, and not another item that shares the address.
    virtual std::vector<int> heldItems(int cab, const QString &key, bool longColumn) const = 0;
    virtual std::optional<caballoc::EntryItem> entryItem(int n) const = 0;
    // Speed, headlight or any of F1-F8 on.
    virtual bool underControl(int n) const = 0;
    // The item run by the cab (flag "A" on position 0, "C" below, controller 32 + cab), or free again.
    virtual void holdByCab(int n, int cab, bool top) = 0;
    virtual void release(int n) = 0;
};
