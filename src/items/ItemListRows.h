// The item list as the command-station link and the memory-transfer engines see it: the shown rows in display
// order, a search for the row whose address column names a cab's locomotive, and the marks a cab leaves on a
// row and its item. Cab poll reports, the recall-stack checks of the transfers, the scan start's release and
// the AIU reports' output states all go through here, so they search the same rows the same way.
//
// Everything is looked up when it is used: a row or item that no longer exists (the list was closed or
// reopened meanwhile) is skipped.
#pragma once

#include "link/CabItemRows.h"
#include "transfer/TransferItems.h"

#include <optional>

class ItemListController;
struct ItemListState;
class clsItem;

class ItemListRows : public CabItemRows, public TransferItems
{
public:
    ItemListRows(ItemListState &state, ItemListController &list);

    // The first shown row (1-based, display order) whose address column (ItemFormat::PrAddr or ExAddr) reads
    // exactly `key`; rows of accessories never match, as no cab runs an accessory decoder.
    std::optional<int> findRow(const QString &key, int column) const;

    // Every item a cab holds (controller 32 and up) becomes free: controller 0, flag "_", the cells of a free item.
    void releaseCabHeldItems();

    // What an AIU report changes of the accessory item that owns a sensed turnout (0-based entry of the list).
    bool itemExists(int index) const;
    quint8 itemFunctionsLow(int index) const;
    void setItemFunctionsLow(int index, quint8 value);
    QString itemOutputsText(int index) const;
    void setItemOutputsText(int index, const QString &text);

    // CabItemRows
    void setCabRecord(int cab, const QString &loco0, bool active) override;
    bool listOpen() const override;
    int rowCount() const override;
    QString rowText(int row, int column) const override;
    void setRowText(int row, int column, const QString &text) override;
    int rowItem(int row) const override;
    QString itemFlags(int item) const override;
    void setItemFlags(int item, const QString &flags) override;
    void setItemController(int item, int controller) override;
    void setItemRunState(int item, int speed, bool forward, int steps, bool headlight, quint8 functionsLow) override;

    // TransferItems: items by the number n of their row key "L" + n.
    std::optional<int> findItem(const QString &searchText, bool longAddress) const override;
    int controller(int item) const override;
    QString controllerText(int item) const override;
    void holdByCab(int item, int cab, bool top, const CabEntryState &state) override;
    void release(int item) override;

private:
    clsItem *item(int index);
    const clsItem *item(int index) const;
    bool cabCanRun(int index) const;
    // Writes a cell of the item's row, when the item has one.
    void setCell(int index, int column, const QString &text);
    QString cell(int index, int column) const;
    void writeFlags(int index, QChar first);

    ItemListState &m_state;
    ItemListController &m_list;
};
