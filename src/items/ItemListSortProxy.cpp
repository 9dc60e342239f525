#include "items/ItemListSortProxy.h"

#include <algorithm>
#include <numeric>

void ItemListSortProxy::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, this, &ItemListSortProxy::sourceDataChanged);
        connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
        // The list's rows change only as a whole; any other change of shape is taken the same way.
        const auto begin = [this] { beginResetModel(); };
        const auto end = [this] {
            fileOrder();
            endResetModel();
        };
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin);
        connect(source, &QAbstractItemModel::modelReset, this, end);
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin);
        connect(source, &QAbstractItemModel::layoutChanged, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
        connect(source, &QAbstractItemModel::rowsInserted, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
        connect(source, &QAbstractItemModel::rowsRemoved, this, end);
    }
    fileOrder();
    endResetModel();
}

void ItemListSortProxy::fileOrder()
{
    m_sourceRow.resize(size_t(sourceModel() ? sourceModel()->rowCount() : 0));
    std::iota(m_sourceRow.begin(), m_sourceRow.end(), 0);
    indexRows();
}

void ItemListSortProxy::indexRows()
{
    m_shownRow.assign(m_sourceRow.size(), -1);
    for (size_t row = 0; row < m_sourceRow.size(); ++row)
        m_shownRow[size_t(m_sourceRow[row])] = int(row);
}

std::u32string ItemListSortProxy::sortKey(const QString &text)
{
    std::u32string key(size_t(text.size()), U'\0');
    char32_t last = 0;
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t unit = units[i];
        const char32_t point = QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last)
                                   ? QChar::surrogateToUcs4(char16_t(last), char16_t(unit))
                                   : unit;
        last = unit;
        key[size_t(i)] = QChar::toCaseFolded(point);
    }
    return key;
}

void ItemListSortProxy::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList sources;
    sources.reserve(before.size());
    for (const QModelIndex &i : before)
        sources.append(mapToSource(i));

    if (column < 0 || column >= columnCount()) {
        fileOrder();
    } else {
        // Each text is folded once, not at every comparison.
        std::vector<std::u32string> keys(m_sourceRow.size());
        for (size_t s = 0; s < keys.size(); ++s)
            keys[s] = sortKey(sourceModel()->index(int(s), column).data(Qt::DisplayRole).toString());
        if (order == Qt::AscendingOrder)
            std::stable_sort(m_sourceRow.begin(), m_sourceRow.end(),
                             [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        else
            std::stable_sort(m_sourceRow.begin(), m_sourceRow.end(),
                             [&keys](int a, int b) { return keys[size_t(b)] < keys[size_t(a)]; });
        indexRows();
    }

    QModelIndexList after;
    after.reserve(sources.size());
    for (const QModelIndex &s : sources)
        after.append(mapFromSource(s));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QModelIndex ItemListSortProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.row() >= int(m_sourceRow.size()))
        return {};
    return sourceModel()->index(m_sourceRow[size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex ItemListSortProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.row() >= int(m_shownRow.size()))
        return {};
    return createIndex(m_shownRow[size_t(sourceIndex.row())], sourceIndex.column());
}

QModelIndex ItemListSortProxy::index(int row, int column, const QModelIndex &parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex ItemListSortProxy::parent(const QModelIndex &) const { return {}; }

QModelIndex ItemListSortProxy::sibling(int row, int column, const QModelIndex &) const { return index(row, column); }

bool ItemListSortProxy::hasChildren(const QModelIndex &parent) const { return !parent.isValid() && rowCount() > 0; }

int ItemListSortProxy::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sourceRow.size());
}

int ItemListSortProxy::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QVariant ItemListSortProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return {};
    if (orientation == Qt::Horizontal)
        return sourceModel()->headerData(section, orientation, role);
    if (section < 0 || section >= int(m_sourceRow.size()))
        return {};
    return sourceModel()->headerData(m_sourceRow[size_t(section)], orientation, role);
}

void ItemListSortProxy::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                          const QList<int> &roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    if (topLeft.row() == bottomRight.row()) {
        const QModelIndex from = mapFromSource(topLeft), to = mapFromSource(bottomRight);
        emit dataChanged(from, to, roles);
        return;
    }
    // Rows apart in the source may lie anywhere among the shown rows.
    emit dataChanged(index(0, topLeft.column()), index(rowCount() - 1, bottomRight.column()), roles);
}
