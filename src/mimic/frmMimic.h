// The window of one mimic diagram: its 16 x 16 cells painted from the diagram in the set (the set is the
// authority; the window holds no copy), its mouse and keys, the tooltips while a
// command station is connected, and the print and image-save panel. Found by its tag "Mimic-nn".
// By keys: the arrows move the current cell (framed while the window has the focus), Enter acts on it as a double
// click does, Space presses it as the left button does (with Shift or Ctrl as held), and the menu key or
// Shift+F10 presses it as the right button does; a screen reader reads its cells by what they show.
#pragma once

#include "mimic/MimicAccessible.h"
#include "mimic/MimicCellName.h"
#include "platform/MessageService.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class MimicPanel;
class QPrinter;
class frmMimicPrint;

class frmMimic : public QWidget
{
    Q_OBJECT
public:
    // The cell size at load: 690 x 450 twips.
    static constexpr int CellWidth = 46, CellHeight = 30;

    frmMimic(MimicPanel &panel, int number, QWidget *parent = nullptr);
    ~frmMimic() override;

    int iMimicNo() const { return m_number; }
    QString tag() const;
    void refreshCaption();
    // Cell under a point of the window; false outside the grid.
    bool cellAt(const QPoint &pos, int &col, int &row) const;
    QRect cellRect(int col, int row) const;
    int LastCol = 0, LastRow = 0;
    // Makes the link cell that carries this text the current cell (none: the last pressed cell stays).
    void ShowLinked(const QString &linkText);
    // The current cell moved by the keys or a screen reader: drawn framed and read out.
    void setCurrentCell(int col, int row);
    // The current cell's double-click action (Enter).
    void actOnCurrentCell();
    // A press of the mouse button on the current cell, as the keys give it.
    void pressCurrentCell(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // What the cell shows in words, with the route finder's mark on it.
    QString cellName(int col, int row) const;
    MimicCellsAccess &cellsAccess() const { return *m_cells; }
    void setGridLines(bool on);
    bool gridLines() const { return m_gridLines; }

    // What the window asks of the program.
    struct Requests {
        std::function<void(frmMimic &)> operate;      // double-click (or one-click) on the current cell
        std::function<void(frmMimic &)> closedByUser; // hidden by its close box
        std::function<void(QChar key)> arrange;       // T, C, D, U, H
        std::function<void()> closeRoute;             // X: the route finder is abandoned
        std::function<void()> emergencyStop;          // Pause
        std::function<bool()> oneClick;               // a single press acts as a double-click
        std::function<bool()> tooltips;               // a command station is found and connected
        std::function<Msg::Answer(const QString &, Msg::Style, const QString &)> message; // text, style, title: button
        std::function<QString()> lastMimicDir;
        std::function<void(const QString &)> setLastMimicDir;
        std::function<MimicCellName::RouteMark(const frmMimic &, int col, int row)> routeMark; // a location taken
    };
    const Requests &requests() const { return m_req; }
    // The window's centred message box; without a service the default answer.
    Msg::Answer MimicMsgBox(const QString &text, Msg::Style style, const QString &title);
    void setRequests(Requests r) { m_req = std::move(r); }

    // The editor's dispatcher of presses and releases on the grid; unset, a press only records its cell and
    // acts in one-click mode.
    using MouseHandler = std::function<void(frmMimic &, QMouseEvent *)>;
    void setMouseHandlers(MouseHandler press, MouseHandler release)
    {
        m_pressHandler = std::move(press);
        m_releaseHandler = std::move(release);
    }
    // The help page F1 opens: the diagram's, that of the selection and print panels, or the route finder's.
    static constexpr int HelpDiagram = 501, HelpPanels = 502, HelpRoute = 505;
    int helpTopic() const { return m_helpTopic; }
    void setHelpTopic(int topic);
    // The editor's dispatcher of a press given by the keys on the current cell; unset, a press acts only in
    // one-click mode.
    using CellPressHandler = std::function<void(frmMimic &, Qt::MouseButton, Qt::KeyboardModifiers)>;
    void setCellPressHandler(CellPressHandler handler) { m_cellPressHandler = std::move(handler); }
    // Told when the window stops being the active window.
    void setFocusLostHandler(std::function<void(frmMimic &)> handler) { m_focusLost = std::move(handler); }
    // Cells that show their block number in place of their text (Check Block Identity); empty: none.
    void setBlockNumberCells(const QRect &cells);
    QRect blockNumberCells() const { return m_blockNumbers; }
    // A point of the window in twips of the diagram's grid (cells 690 x 450).
    QPointF toTwips(const QPointF &pos) const;
    // One cell's size in pixels as the window shows it now.
    QSize cellSize() const;

    // The window's image as the screen shows it, and the print / image panel (Ctrl+P).
    QImage capture();
    void showPrintOptions();

    // Route frames: a turnout cell of the found route, blue when it is set Normal, orange when Reverse.
    struct RouteFrame {
        int col = 0, row = 0;
        bool normal = true;
    };
    void HighlightTurnout(int col, int row, bool normal);
    void ClearRouteHighlights();
    const std::vector<RouteFrame> &routeFrames() const { return m_routeFrames; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void closeEvent(QCloseEvent *) override;
    void changeEvent(QEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    void onDiagramChanged(int n);

    MimicPanel &m_panel;
    int m_number;
    bool m_gridLines = false;
    int m_tipCol = -1, m_tipRow = -1;
    int m_helpTopic = HelpDiagram;
    bool m_programClose = false;
    Requests m_req;
    MouseHandler m_pressHandler, m_releaseHandler;
    CellPressHandler m_cellPressHandler;
    std::unique_ptr<MimicCellsAccess> m_cells;
    std::function<void(frmMimic &)> m_focusLost;
    QRect m_blockNumbers;
    QPointer<frmMimicPrint> m_print;
    std::vector<RouteFrame> m_routeFrames;

    friend class MimicAttachment;
};
