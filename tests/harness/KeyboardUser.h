// A keyboard user at the shown windows: keys go to the active window, as they do when a person types, and a
// screen reader's reading of a grid's cell is asked through Qt's accessibility interface.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace keys {

// The first shown top-level window of this class, or null.
inline QWidget *shown(const char *className)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className))
            return w;
    return nullptr;
}

// Brings the window to the front and waits until it is the active one.
inline bool activate(QWidget *window)
{
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, 60000);
}

inline void press(QWidget *window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), Qt::Key(key), mods);
    QCoreApplication::processEvents();
}

// Tab in the window until `wanted` holds of the control with the focus; that control, or null.
inline QWidget *tabUntil(QWidget *window, const std::function<bool(QWidget *)> &wanted,
                         Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QStringList met;
    for (int i = 0; i < 80; ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (focus && wanted(focus))
            return focus;
        met << (focus ? focus->objectName() + QLatin1Char('/') + QLatin1String(focus->metaObject()->className())
                      : QStringLiteral("(none)"));
        press(window, Qt::Key_Tab, mods);
    }
    qWarning().noquote() << "Tab met" << met.join(QLatin1Char(' '));
    return nullptr;
}

// What a screen reader reads for a grid's cell.
inline QString cellName(QTableWidget *grid, int row, int column)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    if (!table || !table->tableInterface())
        return {};
    QAccessibleInterface *cell = table->tableInterface()->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name) : QString();
}

// The headers a screen reader reads beside a grid's cell: its column's, then its row's.
inline QStringList cellHeaders(QTableWidget *grid, int row, int column)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    QAccessibleInterface *cell = table && table->tableInterface() ? table->tableInterface()->cellAt(row, column)
                                                                  : nullptr;
    if (!cell || !cell->tableCellInterface())
        return {};
    QStringList headers;
    for (const auto &found : {cell->tableCellInterface()->columnHeaderCells(),
                              cell->tableCellInterface()->rowHeaderCells()})
        headers << (found.isEmpty() ? QString() : found.first()->text(QAccessible::Name));
    return headers;
}

// The names of the grid's cells that tell a screen reader they have the focus.
inline QStringList focusedCells(QTableWidget *grid)
{
    QStringList out;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    if (!table || !table->tableInterface())
        return out;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QAccessibleInterface *cell = table->tableInterface()->cellAt(r, c); cell && cell->state().focused)
                out << cell->text(QAccessible::Name);
    return out;
}

} // namespace keys
