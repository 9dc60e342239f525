#pragma once

#include "FakeOperateEntry.h"
#include "core/clsItem.h"
#include "operate/OperateHost.h"

#include <QMap>
#include <array>
#include <map>

// The rest of the program as the panels see it: an item list in a map, eight operate entries whose link
// tick the test runs, and counters of the calls a panel makes.
class FakeOperateHost : public OperateHost
{
public:
    clsItem *item(int index) override
    {
        auto it = items.find(index);
        return it == items.end() ? nullptr : &it->second;
    }
    int appendItem(const clsItem &item) override
    {
        const int key = items.empty() ? 0 : items.rbegin()->first + 1;
        items[key] = item;
        return key;
    }
    void refreshItemList() override { ++refreshes; }
    void setListCell(const QString &rowKey, const QString &column, const QString &text) override
    {
        cells[rowKey + QLatin1Char('/') + column] = text;
    }
    void markListEdited() override { ++edits; }
    void showListChangedMark() override {}
    void setOperateLock() override { ++locks; }
    void markAccessoryStatusChanged() override { ++statusChanges; }
    void markLocoTrackChanged() override { ++trackChanges; }
    int takeOperateSlot() override
    {
        const int p = int(slotMap.indexOf(QLatin1Char('D')));
        if (p < 0)
            return 0;
        slotMap[p] = QLatin1Char('A');
        ++operateCount;
        return p + 1;
    }
    void releaseOperateSlot(int slot) override
    {
        slotMap[slot - 1] = QLatin1Char('D');
        --operateCount;
    }
    OperateEntry &operateEntry(int slot) override { return entries[std::size_t(slot - 1)]; }
    bool nceUsb() const override { return usb; }
    bool linkConnected() const override { return connected; }
    void initiateEmStop() override { ++emStops; }

    // A loco at short address 3 with the template's functions, under the given index.
    clsItem &addLoco(int index, int steps = 28)
    {
        clsItem it = clsItem::blankTemplate();
        it.setItemType(clsItem::TypeLoco);
        it.setMainCV(0, 3);
        it.setSpeedSteps(qint16(steps));
        items[index] = it;
        return items[index];
    }
    // Runs link ticks over every entry until nothing more arrives.
    void tickAll(int ticks = 1)
    {
        for (int t = 0; t < ticks; ++t)
            for (auto &e : entries)
                e.tick();
    }

    std::map<int, clsItem> items;
    std::array<FakeOperateEntry, 8> entries;
    QMap<QString, QString> cells;
    QString slotMap = QStringLiteral("DDDDDDDD");
    int operateCount = 0, refreshes = 0, edits = 0, locks = 0, emStops = 0, statusChanges = 0, trackChanges = 0;
    bool usb = false;
    bool connected = true;
};
