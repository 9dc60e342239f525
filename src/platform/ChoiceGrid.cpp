#include "platform/ChoiceGrid.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

ChoiceGrid::ChoiceGrid(QTableWidget *grid, std::function<void(int, int)> choose)
    : QObject(grid), m_grid(grid), m_choose(std::move(choose))
{
    grid->setFocusPolicy(Qt::StrongFocus);
    grid->setTabKeyNavigation(false);
    grid->installEventFilter(this);
    // A cell made current while the keys are elsewhere (the window shows the cab chosen) waits for them.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.isValid() && !m_grid->hasFocus())
            keepCurrent();
    });
}

void ChoiceGrid::keepCurrent()
{
    QItemSelectionModel *cells = m_grid->selectionModel();
    if (!cells->currentIndex().isValid())
        return;
    m_kept = cells->currentIndex();
    cells->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void ChoiceGrid::setChosenCell(QTableWidget *grid, int row, int column)
{
    auto *choice = grid->findChild<ChoiceGrid *>(QString(), Qt::FindDirectChildrenOnly);
    if (!choice || grid->hasFocus()) {
        grid->setCurrentCell(row, column);
        return;
    }
    choice->m_kept = grid->model()->index(row, column);
    grid->viewport()->update();
}

void ChoiceGrid::nameCell(QTableWidget *grid, int row, int column, const QString &name)
{
    if (QTableWidgetItem *cell = grid->item(row, column))
        cell->setData(Qt::AccessibleTextRole, name);
}

bool ChoiceGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grid)
        return false;
    if (event->type() == QEvent::FocusOut) {
        keepCurrent();
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        // Before the grid's own handling, which shows the cell as current; the focus event that follows tells the
        // grid, whose focused cell is this one (a cell's own event here would come first and be read over).
        if (m_kept.isValid() && !m_grid->selectionModel()->currentIndex().isValid()) {
            const QSignalBlocker quiet(m_grid->selectionModel());
            m_grid->selectionModel()->setCurrentIndex(m_kept, QItemSelectionModel::NoUpdate);
            m_grid->viewport()->update();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    int row = std::max(m_grid->currentRow(), 0), column = std::max(m_grid->currentColumn(), 0);
    switch (key->key()) {
    case Qt::Key_Left:
        column = std::max(column - 1, 0);
        break;
    case Qt::Key_Right:
        column = std::min(column + 1, m_grid->columnCount() - 1);
        break;
    case Qt::Key_Up:
        row = std::max(row - 1, 0);
        break;
    case Qt::Key_Down:
        row = std::min(row + 1, m_grid->rowCount() - 1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Taken here: Enter must not also press the window's default button.
        if (m_choose)
            m_choose(row, column);
        return true;
    default:
        return false;
    }
    if (row == m_grid->currentRow() && column == m_grid->currentColumn())
        return true;
    m_grid->setCurrentCell(row, column);
    if (m_choose)
        m_choose(row, column);
    return true;
}
