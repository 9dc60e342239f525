#include "items/ItemListRows.h"

#include "core/MorvaneState.h"
#include "items/ItemFormat.h"
#include "items/ItemListController.h"
#include "items/ItemListState.h"
#include "link/CabReport.h"

namespace {

constexpr int kFirstCabController = 32;

QString cabText(bool running, int cab)
{
    return (running ? QStringLiteral("NC ") : QStringLiteral("nc ")) +
           QStringLiteral("%1").arg(cab, 2, 10, QLatin1Char('0'));
}

} // namespace

ItemListRows::ItemListRows(ItemListState &state, ItemListController &list) : m_state(state), m_list(list) {}

clsItem *ItemListRows::item(int index)
{
    if (index < 0 || index >= m_state.ItemCount())
        return nullptr;
    clsItem &it = m_state.ItemList[size_t(index)];
    return it.Deleted() ? nullptr : &it;
}

const clsItem *ItemListRows::item(int index) const { return const_cast<ItemListRows *>(this)->item(index); }

bool ItemListRows::cabCanRun(int index) const
{
    const clsItem *it = item(index);
    return it && it->ItemType() != clsItem::TypeAccessory;
}

void ItemListRows::setCell(int index, int column, const QString &text)
{
    ItemListModel &model = m_list.model();
    model.setCellText(model.sourceRowOfIndex(index), column, text);
}

QString ItemListRows::cell(int index, int column) const
{
    const ItemListModel &model = m_list.model();
    const int src = model.sourceRowOfIndex(index);
    if (src < 0 || src >= int(model.rows().size()) || column < 0 || column >= ItemFormat::ColumnCount)
        return {};
    return model.rows()[size_t(src)].text[size_t(column)];
}

void ItemListRows::writeFlags(int index, QChar first)
{
    clsItem *it = item(index);
    if (!it)
        return;
    it->setFlagAt(1, first);
    setCell(index, ItemFormat::Flags, ItemFormat::flagsText(*it));
}

// ---- the one search -------------------------------------------------------------------------------------

std::optional<int> ItemListRows::findRow(const QString &key, int column) const
{
    const int rows = rowCount();
    for (int row = 1; row <= rows; ++row)
        if (rowText(row, column) == key)
            return row;
    return std::nullopt;
}

// ---- CabItemRows ----------------------------------------------------------------------------------------

void ItemListRows::setCabRecord(int cab, const QString &loco0, bool active)
{
    storeCabRecord(m_state.shared, cab, loco0, active);
}

bool ItemListRows::listOpen() const { return m_state.bItemListLoaded; }

int ItemListRows::rowCount() const { return listOpen() ? m_list.shownRows() : 0; }

QString ItemListRows::rowText(int row, int column) const
{
    const int index = rowItem(row);
    if (index < 0)
        return {};
    // An accessory's address columns can read like a locomotive's long address; no cab runs it.
    if ((column == ItemFormat::PrAddr || column == ItemFormat::ExAddr) && !cabCanRun(index))
        return {};
    return m_list.rowText(row, column);
}

void ItemListRows::setRowText(int row, int column, const QString &text)
{
    const int index = rowItem(row);
    if (index < 0)
        return;
    // The flags cell always reads as a rebuild of the list writes it.
    if (column == ItemFormat::Flags)
        setCell(index, column, ItemFormat::flagsText(*item(index)));
    else
        setCell(index, column, text);
}

int ItemListRows::rowItem(int row) const
{
    if (row < 1 || row > rowCount())
        return -1;
    const int index = m_list.indexAtRow(row);
    return item(index) ? index : -1;
}

QString ItemListRows::itemFlags(int index) const
{
    const clsItem *it = item(index);
    return it ? it->ItemFlags() : QString();
}

void ItemListRows::setItemFlags(int index, const QString &flags)
{
    if (clsItem *it = item(index))
        it->setItemFlags(flags);
}

void ItemListRows::setItemController(int index, int controller)
{
    if (clsItem *it = item(index))
        it->setController(qint16(controller));
}

void ItemListRows::setItemRunState(int index, int speed, bool forward, int steps, bool headlight, quint8 functionsLow)
{
    clsItem *it = item(index);
    if (!it)
        return;
    it->setSpeed(qint16(speed));
    it->setForward(forward);
    if (steps != 0)
        it->setSpeedSteps(qint16(steps));
    it->setHeadlight(headlight);
    it->setFunctionsLow(functionsLow);
}

// ---- TransferItems --------------------------------------------------------------------------------------

std::optional<int> ItemListRows::findItem(const QString &searchText, bool longAddress) const
{
    const auto row = findRow(searchText, longAddress ? ItemFormat::ExAddr : ItemFormat::PrAddr);
    if (!row)
        return std::nullopt;
    return rowItem(*row) + 1;
}

int ItemListRows::controller(int n) const
{
    const clsItem *it = item(n - 1);
    return it ? it->Controller() : 0;
}

QString ItemListRows::controllerText(int n) const
{
    const clsItem *it = item(n - 1);
    if (!it)
        return {};
    const int src = m_list.model().sourceRowOfIndex(n - 1);
    return src >= 0 ? cell(n - 1, ItemFormat::Controller) : ItemFormat::controllerText(*it);
}

void ItemListRows::holdByCab(int n, int cab, bool top, const CabEntryState &st)
{
    const int index = n - 1;
    clsItem *it = item(index);
    if (!it)
        return;
    writeFlags(index, top ? QLatin1Char('A') : QLatin1Char('C'));
    it->setController(qint16(cab + kFirstCabController));
    setCell(index, ItemFormat::Controller, cabText(top, cab));
    it->setSpeed(qint16(st.speed));
    it->setForward(st.forward);
    it->setSpeedSteps(st.steps128 ? 128 : 28);
    setCell(index, ItemFormat::SpSts, st.steps128 ? QStringLiteral("128") : QStringLiteral(" 28"));
    setCell(index, ItemFormat::Speed, ItemFormat::FormatDirSpeed(st.forward, qint16(st.speed)));
    it->setHeadlight(st.headlight);
    setCell(index, ItemFormat::FL, st.headlight ? QStringLiteral("L") : QStringLiteral("_"));
    it->setFunctionsLow(st.functionsLow);
    setCell(index, ItemFormat::Funct, ItemFormat::FormatBitDigits(st.functionsLow));
}

void ItemListRows::release(int n)
{
    const int index = n - 1;
    clsItem *it = item(index);
    if (!it)
        return;
    writeFlags(index, QLatin1Char('_'));
    it->setController(0);
    setCell(index, ItemFormat::Controller, ItemFormat::controllerText(*it));
}

void ItemListRows::releaseCabHeldItems()
{
    for (int index = 0; index < m_state.ItemCount(); ++index) {
        const clsItem *it = item(index);
        if (it && it->Controller() >= kFirstCabController)
            release(index + 1);
    }
}

// ---- AIU reports ----------------------------------------------------------------------------------------

bool ItemListRows::itemExists(int index) const { return item(index) != nullptr; }

quint8 ItemListRows::itemFunctionsLow(int index) const
{
    const clsItem *it = item(index);
    return it ? it->FunctionsLow() : 0;
}

void ItemListRows::setItemFunctionsLow(int index, quint8 value)
{
    if (clsItem *it = item(index))
        it->setFunctionsLow(value);
}

QString ItemListRows::itemOutputsText(int index) const
{
    const clsItem *it = item(index);
    if (!it)
        return {};
    if (m_list.model().sourceRowOfIndex(index) >= 0)
        return cell(index, ItemFormat::Funct);
    return ItemFormat::functText(*it, m_state.tables);
}

void ItemListRows::setItemOutputsText(int index, const QString &text)
{
    if (item(index))
        setCell(index, ItemFormat::Funct, text);
}
