// "Reorder Mimic Diagrams": the diagrams listed in their order, one moved at a time up or down, and Reorder
// renumbering the whole set to the new order. Cancel (Finish after a reorder) shows the windows again.
#pragma once

#include <QWidget>

#include <functional>

class MimicPanel;
class QPushButton;
class QTableWidget;

class frmMimicReorder : public QWidget
{
    Q_OBJECT
public:
    frmMimicReorder(MimicPanel &panel, QWidget *parent = nullptr);

    // Run when the dialog closes (Cancel or Finish).
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    void selectRow(int row);
    void cmdMoveUp_Click();
    void cmdMoveDn_Click();
    void cmdReorder_Click();
    void cmdCancel_Click();
    int selectedRow() const { return m_selected; }
    int listedCount() const { return m_listed; }
    QTableWidget *grid() const { return m_grid; }
    QPushButton *cmdMoveUp() const { return m_up; }
    QPushButton *cmdMoveDn() const { return m_down; }
    QPushButton *cmdReorder() const { return m_reorder; }
    QPushButton *cmdCancel() const { return m_cancel; }

private:
    void fill();
    void paintRow(int row, bool selected);
    void swapRows(int a, int b);

    MimicPanel &m_panel;
    QTableWidget *m_grid;
    QPushButton *m_up, *m_down, *m_reorder, *m_cancel;
    int m_selected = 0;
    int m_listed = 0;
    std::function<void()> m_onClose;
};
