// The item list's rows in the order the user chose: sorted by the text of one column, compared without regard
// to case, or in file order. The order changes only when sort() is called, never when a cell changes, so that a
// refreshed cell does not move its row under the user's pointer. A sort starts from the order shown and is
// stable: rows whose texts are equal keep their places.
#pragma once

#include <QAbstractProxyModel>

#include <string>
#include <vector>

class ItemListSortProxy : public QAbstractProxyModel
{
    Q_OBJECT
public:
    using QAbstractProxyModel::QAbstractProxyModel;

    void setSourceModel(QAbstractItemModel *source) override;
    // column -1: file order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text as the sort compares it: each UTF-16 unit case-folded, a low surrogate as the folded code
    // point of its pair; ordered as a string of these values, a shorter text before a longer one it begins.
    static std::u32string sortKey(const QString &text);

private:
    void fileOrder();
    void indexRows();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    std::vector<int> m_sourceRow; // source row of each shown row
    std::vector<int> m_shownRow;  // shown row of each source row
};
