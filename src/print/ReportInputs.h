// What the report writers read: the print window's choices and the item list's shown rows with their items.
// The window fills them from the live program; tests build them directly.
#pragma once

#include "core/clsItem.h"

#include <QDate>
#include <QString>

#include <array>
#include <vector>

enum class ReportContent { Summary, Details, Routes, Allocations, Turnouts, TrackBlocks };
enum class ItemChoice { All, Selection, Checked };

struct ReportChoices {
    ReportContent content = ReportContent::Summary;
    ItemChoice items = ItemChoice::All;
    bool a4 = true;
    bool landscape = false;
    bool selCVs = false; // "Print CV Values"
    bool allCVs = false; // "All"
    std::array<bool, 12> blocks{};

    bool blockChosen(int b) const { return allCVs || blocks[size_t(b)]; }
};

// One shown row of the item list, in display order, as the list view shows it.
struct ListRow {
    int index = 0;               // the entry of ItemList
    QString text;                // the description
    std::array<QString, 7> cols; // 1-6: type, flags, primary address, extended address, controller, speed steps
    bool selected = false;
    bool checked = false;
};

struct ItemRows {
    std::vector<ListRow> rows;
    const std::vector<clsItem> *items = nullptr;
    QString itemListFile;

    bool taken(const ListRow &row, ItemChoice choice) const
    {
        return choice == ItemChoice::All || (choice == ItemChoice::Selection && row.selected) ||
               (choice == ItemChoice::Checked && row.checked);
    }
    const clsItem *item(const ListRow &row) const
    {
        return items && row.index >= 0 && size_t(row.index) < items->size() ? &(*items)[size_t(row.index)] : nullptr;
    }
};
