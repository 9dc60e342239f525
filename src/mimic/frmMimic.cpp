#include "mimic/frmMimic.h"

#include "platform/HelpKeyFilter.h"

#include "core/MorvaneState.h"
#include "mimic/MimicPainter.h"
#include "mimic/MimicPanel.h"
#include "mimic/frmMimicPrint.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>

frmMimic::frmMimic(MimicPanel &panel, int number, QWidget *parent)
    : QWidget(parent, Qt::Window), m_panel(panel), m_number(number)
{
    // Before anything asks for the window's accessible interface, which is kept once made.
    MimicCellsAccess::install();
    m_cells = std::make_unique<MimicCellsAccess>(*this);
    setObjectName(tag());
    setHelpTopic(HelpDiagram);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(CellWidth * 16, CellHeight * 16);
    setMinimumSize(CellWidth * 4, CellHeight * 4);
    if (const clsMimic *m = m_panel.state().diagram(number))
        m_gridLines = m->Options == 128;
    refreshCaption();
    connect(&m_panel, &MimicPanel::diagramChanged, this, &frmMimic::onDiagramChanged);
}

frmMimic::~frmMimic() = default;

QString frmMimic::tag() const { return QStringLiteral("Mimic-%1").arg(m_number, 2, 10, QLatin1Char('0')); }

void frmMimic::refreshCaption()
{
    const clsMimic *m = m_panel.state().diagram(m_number);
    setWindowTitle(QStringLiteral("%1 %2").arg(m_number, 2, 10, QLatin1Char('0')).arg(m ? m->Title : QString()));
}

void frmMimic::onDiagramChanged(int n)
{
    if (n == m_number) {
        refreshCaption();
        update();
        m_cells->shownChanged();
    }
}

QRect frmMimic::cellRect(int col, int row) const
{
    const qreal w = qreal(width()) / 16, h = qreal(height()) / 16;
    return QRectF(col * w, row * h, w, h).toAlignedRect();
}

bool frmMimic::cellAt(const QPoint &pos, int &col, int &row) const
{
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= width() || pos.y() >= height())
        return false;
    col = qBound(0, pos.x() * 16 / qMax(1, width()), 15);
    row = qBound(0, pos.y() * 16 / qMax(1, height()), 15);
    return true;
}

void frmMimic::setGridLines(bool on)
{
    m_gridLines = on;
    update();
}

void frmMimic::paintEvent(QPaintEvent *)
{
    const clsMimic *m = m_panel.state().diagram(m_number);
    if (!m)
        return;
    QPainter p(this);
    if (m_blockNumbers.isEmpty()) {
        MimicPainter::paint(p, QRectF(rect()), *m, m_panel.shared(), m_gridLines);
    } else {
        clsMimic shown = *m;
        for (int r = m_blockNumbers.top(); r <= m_blockNumbers.bottom(); ++r)
            for (int c = m_blockNumbers.left(); c <= m_blockNumbers.right(); ++c)
                if (shown.blockOf(c, r) != 0)
                    shown.setCellAttrib(c, r,
                                        (shown.CellAttrib(c, r) | clsMimic::AttrShowBlock) & ~clsMimic::AttrShowLoco);
        MimicPainter::paint(p, QRectF(rect()), shown, m_panel.shared(), m_gridLines);
    }
    for (const RouteFrame &f : m_routeFrames) {
        p.setPen(QPen(f.normal ? QColor(0x80, 0x80, 0xFF) : QColor(0xFF, 0x80, 0x00), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellRect(f.col, f.row).adjusted(1, 1, -2, -2));
    }
    // The current cell, while the keys are the window's: a dashed frame in the highlight colour.
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellRect(LastCol, LastRow).adjusted(2, 2, -3, -3));
    }
}

void frmMimic::setCurrentCell(int col, int row)
{
    LastCol = qBound(0, col, 15);
    LastRow = qBound(0, row, 15);
    update();
    m_cells->focusMoved();
}

void frmMimic::actOnCurrentCell()
{
    if (m_req.operate)
        m_req.operate(*this);
}

void frmMimic::pressCurrentCell(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (m_cellPressHandler)
        m_cellPressHandler(*this, button, modifiers);
    else if (button == Qt::LeftButton && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) &&
             m_req.oneClick && m_req.oneClick())
        actOnCurrentCell();
    update();
}

QString frmMimic::cellName(int col, int row) const
{
    const clsMimic *m = m_panel.state().diagram(m_number);
    if (!m)
        return {};
    MimicCellName::RouteMark mark = m_req.routeMark ? m_req.routeMark(*this, col, row) : MimicCellName::RouteMark::None;
    if (mark == MimicCellName::RouteMark::None)
        for (const RouteFrame &f : m_routeFrames)
            if (f.col == col && f.row == row)
                mark = f.normal ? MimicCellName::RouteMark::OnRouteNormal : MimicCellName::RouteMark::OnRouteReverse;
    return MimicCellName::describe(*m, col, row, m_panel.shared(), mark);
}

void frmMimic::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    update();
    m_cells->focusMoved();
}

void frmMimic::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}

void frmMimic::HighlightTurnout(int col, int row, bool normal)
{
    LastCol = col;
    LastRow = row;
    m_routeFrames.push_back({col, row, normal});
    update();
}

void frmMimic::ClearRouteHighlights()
{
    if (m_routeFrames.empty())
        return;
    m_routeFrames.clear();
    update();
}

void frmMimic::setBlockNumberCells(const QRect &cells)
{
    m_blockNumbers = cells;
    update();
}

QPointF frmMimic::toTwips(const QPointF &pos) const
{
    return QPointF(pos.x() * 16 * 690 / qMax(1, width()), pos.y() * 16 * 450 / qMax(1, height()));
}

QSize frmMimic::cellSize() const { return QSize(qMax(1, width() / 16), qMax(1, height() / 16)); }

void frmMimic::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_releaseHandler)
        m_releaseHandler(*this, e);
}

void frmMimic::mousePressEvent(QMouseEvent *e)
{
    if (m_pressHandler) {
        m_pressHandler(*this, e);
        update();
        return;
    }
    int c, r;
    if (!cellAt(e->position().toPoint(), c, r))
        return;
    LastCol = c;
    LastRow = r;
    if (e->button() == Qt::LeftButton && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) &&
        m_req.oneClick && m_req.oneClick() && m_req.operate)
        m_req.operate(*this);
}

void frmMimic::mouseDoubleClickEvent(QMouseEvent *e)
{
    int c, r;
    if (e->button() != Qt::LeftButton || !cellAt(e->position().toPoint(), c, r))
        return;
    LastCol = c;
    LastRow = r;
    // In one-click mode the first press of the pair has already acted.
    if (m_req.oneClick && m_req.oneClick())
        return;
    if (m_req.operate)
        m_req.operate(*this);
}

void frmMimic::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_req.tooltips || !m_req.tooltips())
        return;
    int c, r;
    if (!cellAt(e->position().toPoint(), c, r))
        return;
    // The pointer moves the current cell while connected: its frame follows.
    if (hasFocus() && (c != LastCol || r != LastRow))
        update();
    LastCol = c;
    LastRow = r;
    if (c == m_tipCol && r == m_tipRow)
        return;
    m_tipCol = c;
    m_tipRow = r;
    const clsMimic *m = m_panel.state().diagram(m_number);
    QString tip;
    const std::uint8_t el = m ? m->CellElement(c, r) : 0;
    if (el >= 0xE0) {
        const int target = m->CellLinkMimic(c, r);
        tip = target ? QStringLiteral("Link to Mimic %1").arg(target, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("Link to Mimic Undefined");
    } else if (el != 0) {
        const int block = m->CellBlock(c, r) & ~clsMimic::BlockOccupied;
        if (block)
            tip = QStringLiteral("Block %1").arg(block, 4, 10, QLatin1Char('0'));
    }
    setToolTip(tip);
}

// F1 opens the topic through the program's help key (the window's help context).
void frmMimic::setHelpTopic(int topic)
{
    m_helpTopic = topic;
    HelpKeyFilter::setHelpContext(this, topic);
}

void frmMimic::keyPressEvent(QKeyEvent *e)
{
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (e->key() == Qt::Key_Pause) {
        if (m_req.emergencyStop)
            m_req.emergencyStop();
        return;
    }
    if (mods == Qt::ControlModifier && e->key() == Qt::Key_P) {
        showPrintOptions();
        return;
    }
    // The cell keys act only on the diagram itself: a key a panel's control leaves is not a press of a cell.
    if (hasFocus()) {
        switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (mods != Qt::NoModifier)
                break;
            setCurrentCell(LastCol + (e->key() == Qt::Key_Right) - (e->key() == Qt::Key_Left),
                           LastRow + (e->key() == Qt::Key_Down) - (e->key() == Qt::Key_Up));
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods != Qt::NoModifier)
                break;
            actOnCurrentCell();
            return;
        case Qt::Key_Space:
            pressCurrentCell(Qt::LeftButton, mods);
            return;
        case Qt::Key_Menu:
            pressCurrentCell(Qt::RightButton, Qt::NoModifier);
            return;
        case Qt::Key_F10:
            if (mods != Qt::ShiftModifier)
                break;
            pressCurrentCell(Qt::RightButton, Qt::NoModifier);
            return;
        default:
            break;
        }
    }
    if (mods != Qt::NoModifier)
        return QWidget::keyPressEvent(e);
    switch (e->key()) {
    case Qt::Key_T:
    case Qt::Key_C:
    case Qt::Key_D:
    case Qt::Key_U:
    case Qt::Key_H:
        if (m_req.arrange)
            m_req.arrange(QChar(e->key()));
        return;
    case Qt::Key_X:
        if (m_req.closeRoute)
            m_req.closeRoute();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void frmMimic::closeEvent(QCloseEvent *e)
{
    if (m_programClose) {
        e->accept();
        return;
    }
    // The user's close box hides the window; the diagram stays in the set.
    e->ignore();
    if (clsMimic *m = m_panel.state().diagram(m_number))
        m->Shown = false;
    hide();
    if (m_req.closedByUser)
        m_req.closedByUser(*this);
}

void frmMimic::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && m_focusLost)
        m_focusLost(*this);
    // Made active while another window's control still held the focus (X11 tells the focus leaving that window
    // after the new one is active), the window would take no keys at all: the diagram takes them.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        const QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != this)
            setFocus(Qt::ActiveWindowFocusReason);
    }
}

void frmMimic::ShowLinked(const QString &linkText)
{
    const clsMimic *m = m_panel.state().diagram(m_number);
    if (!m)
        return;
    for (int c = 0; c < 16; ++c)
        for (int r = 0; r < 16; ++r)
            if (m->CellText(c, r) == linkText && m->CellElement(c, r) >= 0xE0) {
                LastCol = c;
                LastRow = r;
                update();
                return;
            }
}

QImage frmMimic::capture()
{
    QImage img(size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    render(&img);
    return img;
}

void frmMimic::showPrintOptions()
{
    if (!m_print) {
        m_print = new frmMimicPrint(*this);
        connect(m_print, &frmMimicPrint::cancelled, this, [this] { setHelpTopic(HelpDiagram); });
    }
    setHelpTopic(HelpPanels);
    // The options open over the diagram window's top left corner, wherever that window is.
    m_print->move(mapToGlobal(QPoint(0, 0)));
    m_print->show();
    m_print->raise();
}

Msg::Answer frmMimic::MimicMsgBox(const QString &text, Msg::Style style, const QString &title)
{
    return m_req.message ? m_req.message(text, style, title) : Msg::OK;
}
