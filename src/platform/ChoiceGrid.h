// A grid whose cells the user picks from (a cab, a consist) as the keyboard reaches it: it takes the focus, the
// arrows move its current cell and choose that cell as a click does, and Space or Enter choose the current cell
// again. The window keeps its own click handling; `choose` is the handler a click on a cell runs.
#pragma once

#include <QObject>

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableWidget *m_grid;
    std::function<void(int, int)> m_choose;
};
