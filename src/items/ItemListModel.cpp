#include "items/ItemListModel.h"

#include "items/ItemListState.h"
#include "items/ItemPictures.h"

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QSize>

#include <algorithm>

namespace {

// Room beside a header's caption and beside a cell's text: the style's frame and focus margins, rounded up.
constexpr int kListHeaderMargin = 10;
constexpr int kListCellMargin = 8;

} // namespace

void ItemListModel::setRows(std::vector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_rowOfIndex.clear();
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const int i = m_rows[r].index;
        if (i >= int(m_rowOfIndex.size()))
            m_rowOfIndex.resize(size_t(i) + 1, -1);
        m_rowOfIndex[size_t(i)] = int(r);
    }
    endResetModel();
}

int ItemListModel::sourceRowOfIndex(int index) const
{
    return index >= 0 && index < int(m_rowOfIndex.size()) ? m_rowOfIndex[size_t(index)] : -1;
}

void ItemListModel::setCellText(int sourceRow, int column, const QString &text)
{
    if (sourceRow < 0 || sourceRow >= int(m_rows.size()) || column < 0 || column >= ItemFormat::ColumnCount)
        return;
    m_rows[size_t(sourceRow)].text[size_t(column)] = text;
    const QModelIndex i = index(sourceRow, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void ItemListModel::setChecked(int sourceRow, bool checked)
{
    if (sourceRow < 0 || sourceRow >= int(m_rows.size()))
        return;
    m_rows[size_t(sourceRow)].checked = checked;
    const QModelIndex i = index(sourceRow, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void ItemListModel::setCheckedRows(const std::vector<std::pair<int, bool>> &rows)
{
    int first = int(m_rows.size()), last = -1;
    for (const auto &[sourceRow, checked] : rows) {
        if (sourceRow < 0 || sourceRow >= int(m_rows.size()))
            continue;
        m_rows[size_t(sourceRow)].checked = checked;
        first = std::min(first, sourceRow);
        last = std::max(last, sourceRow);
    }
    if (last >= first)
        emit dataChanged(index(first, 0), index(last, 0), {Qt::CheckStateRole});
}

void ItemListModel::setGhosted(bool ghosted)
{
    m_ghosted = ghosted;
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ItemFormat::ColumnCount - 1));
}

int ItemListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int ItemListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ItemFormat::ColumnCount;
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return r.text[size_t(index.column())];
    case Qt::CheckStateRole:
        return index.column() == 0 ? QVariant(r.checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case IndexRole:
        return r.index;
    case KeyRole:
        return ItemListState::rowKey(r.index);
    case IconKeyRole:
        return index.column() == 0 ? QVariant(r.icon) : QVariant();
    case Qt::DecorationRole:
        return index.column() == 0 && !r.icon.isEmpty() ? QVariant(ItemPictures::icon(r.icon)) : QVariant();
    case Qt::ForegroundRole:
        // Dimmed while the print window is open.
        return m_ghosted ? QVariant(QBrush(QColor(Qt::gray))) : QVariant();
    case GhostedRole:
        return m_ghosted;
    default:
        return {};
    }
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ItemFormat::ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return ItemFormat::headers()[section];
    if (role == Qt::SizeHintRole) {
        // As wide as the caption and as the widest text the column shows, at the list's font.
        const QFontMetrics fm(QGuiApplication::font());
        int width = fm.horizontalAdvance(ItemFormat::headers()[section]) + kListHeaderMargin;
        for (const QString &text : ItemFormat::widestTexts(section))
            width = std::max(width, fm.horizontalAdvance(text) + kListCellMargin);
        return QSize(width, fm.height() + kListHeaderMargin);
    }
    if ((role == IconKeyRole || role == Qt::DecorationRole) && section == m_sortColumn) {
        const QString key = m_sortOrder == Qt::AscendingOrder ? QStringLiteral("ArrowUp") : QStringLiteral("ArrowDown");
        return role == IconKeyRole ? QVariant(key) : QVariant(ItemPictures::icon(key));
    }
    return {};
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ItemListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 0 || index.row() >= int(m_rows.size()))
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    setChecked(index.row(), checked);
    emit itemCheckToggled(index.row(), checked);
    return true;
}
