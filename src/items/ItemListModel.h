// The rows of the item list view: one per listed item, ten columns of text, a check box and an icon
// key. Rebuilt as a whole by the list refresh; sorting is done by a proxy over it.
#pragma once

#include "items/ItemFormat.h"

#include <QAbstractTableModel>

#include <array>
#include <vector>

class ItemListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role { IndexRole = Qt::UserRole + 1, KeyRole, IconKeyRole, GhostedRole };

    struct Row {
        int index = 0; // entry of ItemList
        std::array<QString, ItemFormat::ColumnCount> text;
        QString icon;
        bool checked = false;
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<Row> rows);
    const std::vector<Row> &rows() const { return m_rows; }
    int sourceRowOfIndex(int index) const;
    // Writes one cell or check mark in place, as the single-row updates of other subsystems do.
    void setCellText(int sourceRow, int column, const QString &text);
    void setChecked(int sourceRow, bool checked);
    // Many check marks in one change: (source row, checked) pairs.
    void setCheckedRows(const std::vector<std::pair<int, bool>> &rows);
    void setGhosted(bool ghosted);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    void setSortIndicator(int column, Qt::SortOrder order)
    {
        m_sortColumn = column;
        m_sortOrder = order;
    }

signals:
    // The user ticked or unticked a row's check box.
    void itemCheckToggled(int sourceRow, bool checked);

private:
    std::vector<Row> m_rows;
    std::vector<int> m_rowOfIndex;
    bool m_ghosted = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
