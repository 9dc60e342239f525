// What a screen reader finds in a diagram window: the window, and in it the diagram as a table of 16 x 16 cells,
// each cell named by what it shows (MimicCellName), the current cell holding the focus while the window has it.
// The cells are not widgets: their interfaces are made when first asked for and kept by the window's cell set.
#pragma once

#include <QAccessible>
#include <QString>

#include <array>
#include <memory>

class frmMimic;
class QAccessibleInterface;

class MimicCellsAccess
{
public:
    explicit MimicCellsAccess(frmMimic &window);
    ~MimicCellsAccess();
    MimicCellsAccess(const MimicCellsAccess &) = delete;
    MimicCellsAccess &operator=(const MimicCellsAccess &) = delete;

    // Makes the diagram windows' interfaces known to Qt; called before the first window is asked for one.
    static void install();

    QAccessibleInterface *grid();
    QAccessibleInterface *cell(int col, int row);
    // The current cell took the focus (moved, or the window took the focus): told to a listening screen reader.
    void focusMoved();
    // What the cells show changed: the current cell's name is read again, once the change is whole (a throw
    // redraws the diagram several times) and only when the name differs from the one last told.
    void shownChanged();

private:
    void tellName();

    frmMimic &m_window;
    bool m_namePending = false;
    int m_toldCell = -1;
    QString m_toldName;
    QAccessibleInterface *m_grid = nullptr;
    std::array<QAccessibleInterface *, 256> m_cells{};
};
