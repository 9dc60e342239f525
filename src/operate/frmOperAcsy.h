/*
 * Declares the accessory panel window. It owns its AccessoryModel and keeps pointers to the
 * widgets build creates, in fixed arrays indexed by output. Two forwarding methods let other
 * windows pass turnout news straight to the model.
 */
#pragma once

#include "operate/AccessoryModel.h"
#include "operate/OperatePanelWindow.h"
#include "operate/StateButton.h"

#include <array>

class MorvaneState;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TurnoutControl;

// The accessory panel window: Normal and Reverse buttons of up to eight outputs, the Program / SetUp frame and
// the output options. A thin view over AccessoryModel.
class frmOperAcsy : public OperatePanelWindow
{
    Q_OBJECT
public:
    frmOperAcsy(OperateHost &host, MorvaneState &state, TurnoutControl &turnouts, MessageService &messages,
                QWidget *parent = nullptr);

    // Returns false when the model cannot open the row key.
    bool load(const QString &rowKey);
    AccessoryModel &model() { return m_model; }

    // Reached by other windows by name.
    void UpdateLinkedTurnout(int index) { m_model.updateLinkedTurnout(index); }
    void UpdateSensedTurnout(const QString &dirn) { m_model.updateSensedTurnout(dirn); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void build();
    void refresh();
    void addressRefused();

    AccessoryModel m_model;

    // Two buttons per output: Normal at 2k and Reverse at 2k + 1.
    std::array<StateButton *, 16> m_buttons{};
    std::array<QLabel *, 8> m_captions{};
    std::array<QLabel *, 8> m_addresses{};
    std::array<QLineEdit *, 8> m_captionBoxes{};
    std::array<QCheckBox *, 8> m_useBoxes{};
    std::array<QRadioButton *, 2> m_modes{};
    QGroupBox *m_frame = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_check = nullptr;
    // Index 0 sets the address to Normal and index 1 sets it to Route.
    std::array<StateButton *, 2> m_dirButtons{};
    QLabel *m_sensedLabel = nullptr;
    QLabel *m_sensedPicture = nullptr;
    QPushButton *m_options = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
