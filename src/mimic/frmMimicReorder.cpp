#include "mimic/frmMimicReorder.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "mimic/MimicPanel.h"
#include "platform/DesignLayout.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {
const QColor kSelected(255, 255, 1);
}

frmMimicReorder::frmMimicReorder(MimicPanel &panel, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_panel(panel)
{
    setObjectName(QStringLiteral("frmMimicReorder"));
    setWindowTitle(QStringLiteral("Reorder Mimic Diagrams"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::MimicReorder);
    m_grid = new QTableWidget(MimicState::MaxMimic, 2, this);
    m_grid->setObjectName(QStringLiteral("fxgReorder"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Mimic Title"), QStringLiteral("Index")});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setTabKeyNavigation(false);
    m_grid->setAccessibleName(QStringLiteral("Mimic Diagrams"));
    m_reorder = new QPushButton(QStringLiteral("Reorder"), this);
    m_reorder->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_up = new QPushButton(QStringLiteral("\u25B2"), this);
    m_up->setAccessibleName(QStringLiteral("Move Up"));
    m_up->setToolTip(QStringLiteral("Move Up"));
    m_down = new QPushButton(QStringLiteral("\u25BC"), this);
    m_down->setAccessibleName(QStringLiteral("Move Down"));
    m_down->setToolTip(QStringLiteral("Move Down"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_grid, 0, 0, 5, 2);
    layout->addWidget(new QLabel(QStringLiteral("Move Up"), this), 0, 2, Qt::AlignCenter);
    layout->addWidget(m_up, 1, 2, Qt::AlignCenter);
    layout->addWidget(m_down, 2, 2, Qt::AlignCenter);
    layout->addWidget(new QLabel(QStringLiteral("Move Down"), this), 3, 2, Qt::AlignCenter);
    layout->addWidget(m_reorder, 5, 0);
    layout->addWidget(m_cancel, 5, 1);
    connect(m_up, &QPushButton::clicked, this, &frmMimicReorder::cmdMoveUp_Click);
    connect(m_down, &QPushButton::clicked, this, &frmMimicReorder::cmdMoveDn_Click);
    connect(m_reorder, &QPushButton::clicked, this, &frmMimicReorder::cmdReorder_Click);
    connect(m_cancel, &QPushButton::clicked, this, &frmMimicReorder::cmdCancel_Click);
    connect(m_grid, &QTableWidget::cellPressed, this, [this](int row, int) { selectRow(row + 1); });
    fill();
    // Both columns in sight beside the scroll bar, and a dozen diagrams shown at a time.
    DesignLayout::fitGrid(m_grid, {4380, 600}, 240, 12);
}

void frmMimicReorder::fill()
{
    m_grid->clearContents();
    m_listed = 0;
    const MimicState &s = m_panel.state();
    for (int n = 1; n <= s.lngMimicCount(); ++n) {
        const clsMimic &m = s.MimicSet[size_t(n - 1)];
        if (m.NoArrange)
            continue;
        m_grid->setItem(m_listed, 0, new QTableWidgetItem(m.Title));
        auto *index = new QTableWidgetItem(QString::number(n));
        index->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(m_listed, 1, index);
        ++m_listed;
    }
    m_selected = 0;
    if (m_listed > 0)
        selectRow(1);
    else {
        m_up->setEnabled(false);
        m_down->setEnabled(false);
    }
}

void frmMimicReorder::paintRow(int row, bool selected)
{
    for (int col = 0; col < 2; ++col)
        if (QTableWidgetItem *it = m_grid->item(row - 1, col))
            it->setBackground(selected ? kSelected : QColor(Qt::white));
}

// Only listed rows can be chosen, so no empty row ever enters the order.
void frmMimicReorder::selectRow(int row)
{
    if (row < 1 || row > m_listed)
        return;
    if (m_selected)
        paintRow(m_selected, false);
    m_selected = row;
    paintRow(row, true);
    m_up->setEnabled(m_reorder->isEnabled() && row > 1);
    m_down->setEnabled(m_reorder->isEnabled() && row < m_listed);
}

void frmMimicReorder::swapRows(int a, int b)
{
    for (int col = 0; col < 2; ++col) {
        QTableWidgetItem *x = m_grid->takeItem(a - 1, col), *y = m_grid->takeItem(b - 1, col);
        m_grid->setItem(a - 1, col, y);
        m_grid->setItem(b - 1, col, x);
    }
}

void frmMimicReorder::cmdMoveUp_Click()
{
    if (m_selected <= 1)
        return;
    swapRows(m_selected, m_selected - 1);
    paintRow(m_selected, false);
    selectRow(m_selected - 1);
}

void frmMimicReorder::cmdMoveDn_Click()
{
    if (m_selected < 1 || m_selected >= m_listed)
        return;
    swapRows(m_selected, m_selected + 1);
    paintRow(m_selected, false);
    selectRow(m_selected + 1);
}

void frmMimicReorder::cmdReorder_Click()
{
    std::vector<int> order;
    for (int row = 0; row < m_listed; ++row)
        order.push_back(m_grid->item(row, 1)->text().toInt());
    m_reorder->setEnabled(false);
    if (!m_panel.reorder(order))
        return;
    fill();
    m_up->setEnabled(false);
    m_down->setEnabled(false);
    m_cancel->setText(QStringLiteral("Finish"));
}

void frmMimicReorder::cmdCancel_Click()
{
    if (m_onClose)
        m_onClose();
    close();
    deleteLater();
}
