// A grid whose cells the user picks from (a cab, a consist) as the keyboard reaches it: it takes the focus, the
// arrows move its current cell and choose that cell as a click does, and Space or Enter choose the current cell
// again. The window keeps its own click handling; `choose` is the handler a click on a cell runs.
// Qt tells a screen reader that a grid's current cell has the focus even while the grid has not, and a cell made
// current raises a focus event wherever the keys are: while the keys are elsewhere the grid has no current cell,
// and it takes the cell chosen meanwhile as its current one when the keys come to it.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>

#include <functional>

class QTableWidget;

class ChoiceGrid : public QObject
{
    Q_OBJECT
public:
    // Made a child of `grid`, so that it goes with it.
    ChoiceGrid(QTableWidget *grid, std::function<void(int row, int column)> choose);

    // What a screen reader reads for one cell, in place of its bare text.
    static void nameCell(QTableWidget *grid, int row, int column, const QString &name);
    // The cell the window shows chosen: the current cell now while the grid has the keys, else once it gets them.
    static void setChosenCell(QTableWidget *grid, int row, int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keepCurrent();

    QTableWidget *m_grid;
    std::function<void(int, int)> m_choose;
    QPersistentModelIndex m_kept; // the current cell while the grid has not the keys
};
