#include "mimic/MimicAccessible.h"

#include "mimic/frmMimic.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int kSize = 16;

// One cell of the diagram: named by what it shows; pressing it does what Enter does on it.
class CellAccessible : public QAccessibleInterface,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface
{
public:
    CellAccessible(frmMimic *w, int col, int row) : m_w(w), m_col(col), m_row(row) {}

    bool isValid() const override { return !m_w.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_w ? m_w->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return m_w ? m_w->cellsAccess().grid() : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!m_w)
            return {};
        if (t == QAccessible::Name)
            return m_w->cellName(m_col, m_row);
        if (t == QAccessible::Description)
            return QStringLiteral("Column %1, row %2").arg(m_col + 1).arg(m_row + 1);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_w)
            return {};
        const QRect r = m_w->cellRect(m_col, m_row);
        return QRect(m_w->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_w || !m_w->isVisible()) {
            s.invisible = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        const bool current = m_w->LastCol == m_col && m_w->LastRow == m_row;
        s.selected = current;
        s.focused = current && m_w->hasFocus();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // ---- Table cell ----
    bool isSelected() const override { return m_w && m_w->LastCol == m_col && m_w->LastRow == m_row; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_col; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // ---- Actions: the focus makes the cell current; a press acts on it as Enter does ----
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString &action) override
    {
        if (!m_w)
            return;
        if (action == setFocusAction() || action == pressAction()) {
            m_w->setFocus(Qt::OtherFocusReason);
            m_w->setCurrentCell(m_col, m_row);
        }
        if (action == pressAction())
            m_w->actOnCurrentCell();
    }
    QStringList keyBindingsForAction(const QString &action) const override
    {
        return action == pressAction() ? QStringList{QStringLiteral("Return")} : QStringList{};
    }

private:
    QPointer<frmMimic> m_w;
    int m_col, m_row;
};

// The diagram: a 16 x 16 table of cells, read row by row.
class GridAccessible : public QAccessibleInterface, public QAccessibleTableInterface
{
public:
    explicit GridAccessible(frmMimic *w) : m_w(w) {}

    bool isValid() const override { return !m_w.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_w ? m_w->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface *focusChild() const override
    {
        return m_w && m_w->hasFocus() ? m_w->cellsAccess().cell(m_w->LastCol, m_w->LastRow) : nullptr;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        int c = 0, r = 0;
        if (!m_w || !m_w->cellAt(m_w->mapFromGlobal(QPoint(x, y)), c, r))
            return nullptr;
        return m_w->cellsAccess().cell(c, r);
    }
    QAccessibleInterface *parent() const override { return m_w ? QAccessible::queryAccessibleInterface(m_w) : nullptr; }
    QAccessibleInterface *child(int index) const override
    {
        if (!m_w || index < 0 || index >= kSize * kSize)
            return nullptr;
        return m_w->cellsAccess().cell(index % kSize, index / kSize);
    }
    int childCount() const override { return kSize * kSize; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || child->role() != QAccessible::Cell || child->parent() != this)
            return -1;
        auto *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
        return cell ? cell->rowIndex() * kSize + cell->columnIndex() : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && m_w)
            return QStringLiteral("Diagram %1").arg(m_w->windowTitle());
        if (t == QAccessible::Description)
            return QStringLiteral("Arrows move between cells; Enter acts on a cell as a double click does");
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return m_w ? QRect(m_w->mapToGlobal(QPoint(0, 0)), m_w->size()) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !m_w || !m_w->isVisible();
        s.focusable = true;
        s.focused = m_w && m_w->hasFocus();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this) : nullptr;
    }

    // ---- Table: one cell is current at a time, chosen by the arrows; rows and columns are not selected ----
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        return m_w && row >= 0 && row < kSize && column >= 0 && column < kSize
                   ? m_w->cellsAccess().cell(column, row)
                   : nullptr;
    }
    int selectedCellCount() const override { return m_w ? 1 : 0; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        if (!m_w)
            return {};
        return {m_w->cellsAccess().cell(m_w->LastCol, m_w->LastRow)};
    }
    QString columnDescription(int column) const override { return QStringLiteral("Column %1").arg(column + 1); }
    int columnCount() const override { return kSize; }
    int selectedColumnCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QString rowDescription(int row) const override { return QStringLiteral("Row %1").arg(row + 1); }
    int rowCount() const override { return kSize; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    QPointer<frmMimic> m_w;
};

// The diagram window: a window whose first part is its diagram, followed by the panels laid over it.
class MimicWindowAccessible : public QAccessibleWidget
{
public:
    explicit MimicWindowAccessible(frmMimic *w) : QAccessibleWidget(w, QAccessible::Window) {}

    int childCount() const override { return 1 + QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return mimic()->cellsAccess().grid();
        return QAccessibleWidget::child(index - 1);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child == mimic()->cellsAccess().grid())
            return 0;
        const int i = QAccessibleWidget::indexOfChild(child);
        return i < 0 ? -1 : i + 1;
    }
    QAccessibleInterface *focusChild() const override
    {
        if (mimic()->hasFocus())
            return mimic()->cellsAccess().cell(mimic()->LastCol, mimic()->LastRow);
        return QAccessibleWidget::focusChild();
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (QAccessibleInterface *panel = QAccessibleWidget::childAt(x, y))
            return panel;
        return rect().contains(x, y) ? mimic()->cellsAccess().grid() : nullptr;
    }

private:
    frmMimic *mimic() const { return static_cast<frmMimic *>(widget()); }
};

QAccessibleInterface *mimicFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("frmMimic") && object && object->isWidgetType())
        return new MimicWindowAccessible(static_cast<frmMimic *>(object));
    return nullptr;
}

void forget(QAccessibleInterface *iface)
{
    if (iface)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

MimicCellsAccess::MimicCellsAccess(frmMimic &window) : m_window(window) {}

MimicCellsAccess::~MimicCellsAccess()
{
    for (QAccessibleInterface *c : m_cells)
        forget(c);
    forget(m_grid);
}

void MimicCellsAccess::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(mimicFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface *MimicCellsAccess::grid()
{
    if (!m_grid) {
        m_grid = new GridAccessible(&m_window);
        QAccessible::registerAccessibleInterface(m_grid);
    }
    return m_grid;
}

QAccessibleInterface *MimicCellsAccess::cell(int col, int row)
{
    QAccessibleInterface *&c = m_cells[size_t((row & 15) * kSize + (col & 15))];
    if (!c) {
        c = new CellAccessible(&m_window, col & 15, row & 15);
        QAccessible::registerAccessibleInterface(c);
    }
    return c;
}

void MimicCellsAccess::focusMoved()
{
    if (!QAccessible::isActive() || !m_window.hasFocus())
        return;
    // The focus event reads the cell's name: that is the name told.
    m_toldCell = m_window.LastRow * kSize + m_window.LastCol;
    m_toldName = m_window.cellName(m_window.LastCol, m_window.LastRow);
    QAccessibleEvent focus(cell(m_window.LastCol, m_window.LastRow), QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void MimicCellsAccess::shownChanged()
{
    if (!QAccessible::isActive() || m_namePending)
        return;
    m_namePending = true;
    QTimer::singleShot(0, &m_window, [this] { tellName(); });
}

void MimicCellsAccess::tellName()
{
    m_namePending = false;
    const int at = m_window.LastRow * kSize + m_window.LastCol;
    const QString name = m_window.cellName(m_window.LastCol, m_window.LastRow);
    if (!QAccessible::isActive() || (at == m_toldCell && name == m_toldName))
        return;
    m_toldCell = at;
    m_toldName = name;
    QAccessibleEvent changed(cell(m_window.LastCol, m_window.LastRow), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}
