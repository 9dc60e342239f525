// A list or grid that a screen reader hears only while the user can see it, and hears as what it shows: a change of
// its current row or cell is reported as a move of the focus only while it is on screen and holds the keys, and a
// change of its selection only while it is on screen. Qt's list view reports every change of its current row as a
// move of the focus, shown or hidden, focused or not, and every view reports its selection whether shown or not: a
// hidden view that shares its rows with the shown one (the item list's other view), a log that moves to each new
// line, or a grid whose window is not on screen would pull a screen reader away from the control the user is on.
// Qt's list view also names the row in its reports by its place alone, which a screen reader takes as a cell of
// another row once the rows have several columns (the item list's "Loco" for a row of another item): here the
// report names the cell the list shows.
#pragma once

#include <QAbstractItemView>
#include <QAccessible>
#include <QItemSelection>
#include <QListView>
#include <QModelIndex>

#include <type_traits>

template <class View>
class OnScreenView : public View
{
    static_assert(std::is_base_of_v<QAbstractItemView, View>);
    static constexpr bool kList = std::is_base_of_v<QListView, View>;

public:
    using View::View;

protected:
    // Past their reports the views' own steps are the common one (a tree also repaints the rows, which a hidden
    // view does at its next showing).
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        if constexpr (kList) {
            QAbstractItemView::currentChanged(current, previous);
            if (this->isVisible() && this->hasFocus())
                report(QAccessible::Focus, current);
        } else if (this->isVisible()) {
            View::currentChanged(current, previous);
        } else {
            QAbstractItemView::currentChanged(current, previous);
        }
    }
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override
    {
        if constexpr (kList) {
            if (this->isVisible()) {
                report(QAccessible::SelectionAdd, selected.indexes().value(0));
                report(QAccessible::SelectionRemove, deselected.indexes().value(0));
            }
            QAbstractItemView::selectionChanged(selected, deselected);
        } else if (this->isVisible()) {
            View::selectionChanged(selected, deselected);
        } else {
            QAbstractItemView::selectionChanged(selected, deselected);
        }
    }

private:
    // The event for the cell of `index`'s row that the list shows, numbered as the list's accessible table numbers
    // its cells.
    void report(QAccessible::Event type, const QModelIndex &index)
    {
        if (!QAccessible::isActive() || !index.isValid())
            return;
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(this);
        if (!table || !table->tableInterface())
            return;
        const int column = static_cast<QListView *>(this)->modelColumn();
        QAccessibleInterface *cell = table->tableInterface()->cellAt(index.row(), column);
        const int child = cell ? table->indexOfChild(cell) : -1;
        if (child < 0)
            return;
        QAccessibleEvent event(this, type);
        event.setChild(child);
        QAccessible::updateAccessibility(&event);
    }
};
