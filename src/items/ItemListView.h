// The list view of the main window: the item rows in one of four views (large icons, small icons,
// list, details), sharing the sorted model and the selection of the item-list commands.
#pragma once

#include <QWidget>

class ItemListController;
class QListView;
class QMenu;
class QStackedWidget;
class QTreeView;
class QAbstractItemView;

class ItemListView : public QWidget
{
    Q_OBJECT
public:
    explicit ItemListView(ItemListController &controller, QWidget *parent = nullptr);

    QTreeView *detailsView() const { return m_details; }
    QListView *iconView() const { return m_icons; }
    QAbstractItemView *currentView() const;
    // The pop-up menu shown on a right-button release over a row, and by the Menu key and Shift+F10.
    void setPopupMenu(QMenu *menu) { m_popup = menu; }
    void setColumnWidths(const QList<int> &widths);
    QList<int> columnWidths() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyViewType(int viewType);
    void scrollTo(int row);
    void fitSortedColumn();
    void showPopupAt(const QPoint &globalPos);
    void popupFromKeyboard(QAbstractItemView *view);

    ItemListController &m_controller;
    QStackedWidget *m_stack;
    QTreeView *m_details;
    QListView *m_icons;
    QMenu *m_popup = nullptr;
    // The list's current row when a key reached it, until the key is released.
    int m_rowBeforeKey = -1;
    bool m_keyInList = false;
    // The highlight (the selection) changed while a key was down in the list.
    bool m_highlightChanged = false;
    bool m_inRelease = false;
};
