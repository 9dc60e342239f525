// An item list for the consist manager's tests: the rows are the shown items in file order, with the texts the
// real list view gives them, and a rebuild marks the consist status as the real list does.
#pragma once

#include "core/MorvaneState.h"
#include "core/state/ConsistRecords.h"
#include "items/ItemFormat.h"
#include "ncedata/ConsistList.h"

class ConsistFakeList : public ConsistList
{
public:
    explicit ConsistFakeList(MorvaneState &state) : m_state(state) {}

    bool isLoaded = true;
    std::vector<clsItem> list;
    std::vector<int> rows; // item index of each shown row
    int changes = 0;

    bool loaded() const override { return isLoaded; }
    int rowCount() const override { return int(rows.size()); }
    QString rowText(int row, int column) const override
    {
        const clsItem &item = list[size_t(rows[size_t(row - 1)])];
        switch (column) {
        case ItemFormat::Description:
            return item.Description();
        case ItemFormat::PrAddr:
            return ItemFormat::prAddrText(item);
        case ItemFormat::ExAddr:
            return ItemFormat::exAddrText(item);
        default:
            return QString();
        }
    }
    int rowItem(int row) const override { return rows[size_t(row - 1)]; }
    std::vector<clsItem> &items() override { return list; }
    void refresh() override
    {
        rows.clear();
        ConsistRecords::clearItemListMarks(m_state);
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].Deleted())
                continue;
            rows.push_back(int(i));
            if (list[i].ItemType() == clsItem::TypeConsist)
                ConsistRecords::markItemListConsist(m_state, list[i].MainCV(18) & 0x7F);
        }
    }
    void markChanged() override { ++changes; }

    // A locomotive with a short (below 128) or long address.
    static clsItem loco(const QString &description, int address, const QString &type = clsItem::TypeLoco)
    {
        clsItem item = clsItem::blankTemplate();
        item.setDescription(description);
        item.setItemType(type);
        if (address < 128) {
            item.setMainCV(0, quint8(address));
            item.setMainCV(28, 2);
        } else {
            item.setMainCV(0, 3);
            item.setMainCV(16, quint8(0xC0 | (address >> 8)));
            item.setMainCV(17, quint8(address & 0xFF));
            item.setMainCV(28, 0x22);
        }
        return item;
    }
    // A consist item: members as (hi, lo) pairs for lead, mids 1-4 and rear; direction bits.
    static clsItem consist(int address, const std::array<std::pair<quint8, quint8>, 6> &members, quint8 dirs = 0,
                           bool active = false)
    {
        clsItem item = clsItem::blankTemplate();
        item.setDescription(QStringLiteral("Consist %1").arg(address));
        item.setItemType(clsItem::TypeConsist);
        item.setMainCV(18, quint8(address));
        item.setMainCV(28, 2);
        for (int n = 0; n < 6; ++n) {
            item.setMainCV(49 + 2 * n, members[size_t(n)].first);
            item.setMainCV(50 + 2 * n, members[size_t(n)].second);
        }
        item.setMainCV(61, dirs);
        item.setMainCV(62, active ? 1 : 0);
        return item;
    }

private:
    MorvaneState &m_state;
};
