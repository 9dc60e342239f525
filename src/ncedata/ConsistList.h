// The item list as the consist manager sees it: the shown rows in display order with their column texts and
// items, the items themselves (appended to, never removed), the rebuild of the view and the changed mark.
#pragma once

#include "core/clsItem.h"

#include <QString>

#include <vector>

class ConsistList
{
public:
    virtual ~ConsistList() = default;
    virtual bool loaded() const = 0;
    // Rows 1..rowCount(), display order; columns as ItemFormat::Column.
    virtual int rowCount() const = 0;
    virtual QString rowText(int row, int column) const = 0;
    // The index in items() of the row's item.
    virtual int rowItem(int row) const = 0;
    virtual std::vector<clsItem> &items() = 0;
    // Rebuilds the view from the items (which also brings the item-list half of the consist status up to date).
    virtual void refresh() = 0;
    // The list has unsaved changes: the mark, and an undo step.
    virtual void markChanged() = 0;
};
