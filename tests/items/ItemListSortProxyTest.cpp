// The order of the item list's rows: one column's text without regard to case, stable from the order shown,
// file order on request, and the selection kept on its rows through a sort.
#include "items/ItemListModel.h"
#include "items/ItemListSortProxy.h"

#include <QItemSelectionModel>

#include <gtest/gtest.h>

namespace {

class SortProxy : public ::testing::Test
{
protected:
    // Rows in file order: description and type.
    void fill(const std::vector<std::pair<QString, QString>> &rows)
    {
        std::vector<ItemListModel::Row> made;
        for (size_t i = 0; i < rows.size(); ++i) {
            ItemListModel::Row r;
            r.index = int(i);
            r.text[ItemFormat::Description] = rows[i].first;
            r.text[ItemFormat::Type] = rows[i].second;
            made.push_back(std::move(r));
        }
        model.setRows(std::move(made));
    }
    QStringList shown(int column = ItemFormat::Description) const
    {
        QStringList out;
        for (int r = 0; r < proxy.rowCount(); ++r)
            out << proxy.index(r, column).data().toString();
        return out;
    }

    ItemListModel model;
    ItemListSortProxy proxy;
};

TEST_F(SortProxy, SortsWithoutCaseStablyAndBackToFileOrder)
{
    proxy.setSourceModel(&model);
    fill({{"mikado", "Loco"},
          {"Big Boy", "Loco"},
          {"atlantic", "Access'y"},
          {"Atlantic", "Loco"},
          {"big boy", "Access'y"}});
    EXPECT_EQ(shown(), (QStringList{"mikado", "Big Boy", "atlantic", "Atlantic", "big boy"}));

    // Texts equal but for case keep the order shown before the sort.
    proxy.sort(ItemFormat::Description, Qt::AscendingOrder);
    EXPECT_EQ(shown(), (QStringList{"atlantic", "Atlantic", "Big Boy", "big boy", "mikado"}));
    proxy.sort(ItemFormat::Description, Qt::DescendingOrder);
    EXPECT_EQ(shown(), (QStringList{"mikado", "Big Boy", "big boy", "atlantic", "Atlantic"}));
    // A sort by another column starts from the order shown.
    proxy.sort(ItemFormat::Type, Qt::AscendingOrder);
    EXPECT_EQ(shown(), (QStringList{"big boy", "atlantic", "mikado", "Big Boy", "Atlantic"}));
    proxy.sort(-1);
    EXPECT_EQ(shown(), (QStringList{"mikado", "Big Boy", "atlantic", "Atlantic", "big boy"}));

    // A rebuilt list shows in file order until it is sorted again; a cell written in place does not move its row.
    proxy.sort(ItemFormat::Description, Qt::AscendingOrder);
    fill({{"b", ""}, {"a", ""}});
    EXPECT_EQ(shown(), (QStringList{"b", "a"}));
    proxy.sort(ItemFormat::Description, Qt::AscendingOrder);
    model.setCellText(1, ItemFormat::Description, QStringLiteral("z"));
    EXPECT_EQ(shown(), (QStringList{"z", "b"}));
    EXPECT_EQ(proxy.headerData(ItemFormat::Type, Qt::Horizontal).toString(), QStringLiteral("Type"));
}

TEST_F(SortProxy, SelectionStaysOnItsRows)
{
    proxy.setSourceModel(&model);
    fill({{"c", ""}, {"a", ""}, {"b", ""}});
    QItemSelectionModel selection(&proxy);
    selection.select(proxy.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.setCurrentIndex(proxy.index(2, 0), QItemSelectionModel::NoUpdate);
    proxy.sort(ItemFormat::Description, Qt::AscendingOrder);
    EXPECT_TRUE(selection.isRowSelected(2, {}));
    EXPECT_FALSE(selection.isRowSelected(0, {}));
    EXPECT_EQ(selection.currentIndex().row(), 1);
    EXPECT_EQ(proxy.mapToSource(proxy.index(2, 0)).row(), 0);
    EXPECT_EQ(proxy.mapFromSource(model.index(1, 3)), proxy.index(0, 3));
}

// The order is the one a case-blind comparison of the texts gives, letters outside ASCII and characters
// outside the Basic Multilingual Plane included.
TEST(SortKey, OrdersAsCaseBlindComparison)
{
    const QStringList texts = {
        "",        "a",      "A", "ab",     "aB",     "b",      "\u00e9t\u00e9", "\u00c9T\u00c9", "stra\u00dfe",
        "STRASSE", "\u0130", "i", "\u03a3", "\u03c3", "\u03c2", "\U00010400x",   "\U00010428x",   "\U00010428",
        "Z",       "~",      "_", " 12",    "120",    "\u00ff"};
    for (const QString &a : texts)
        for (const QString &b : texts) {
            const int want = QString::compare(a, b, Qt::CaseInsensitive);
            const auto ka = ItemListSortProxy::sortKey(a), kb = ItemListSortProxy::sortKey(b);
            EXPECT_EQ(ka < kb, want < 0) << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(ka == kb, want == 0) << a.toStdString() << " / " << b.toStdString();
        }
}

} // namespace
