#pragma once

#include "core/LocoPanelControl.h"
#include "operate/OperatePanelWindow.h"
#include "operate/StateButton.h"
#include "operate/ThrottleModel.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class SpeedDiscWidget;

// The throttle panel window: nine function buttons, the speed frame with its disc, direction and step buttons,
// Stop and emergency stop, and the options face. A thin view over ThrottleModel.
class frmOperItem : public OperatePanelWindow, public LocoPanelControl
{
    Q_OBJECT
public:
    frmOperItem(OperateHost &host, MessageService &messages, QWidget *parent = nullptr);

    // Takes a slot for the item with this row key; false when none is free (the window is then not shown).
    bool load(const QString &rowKey);
    ThrottleModel &model() { return m_model; }

    // Reached by other windows by name.
    quint8 byAddrHi() const override { return m_model.addrHi(); }
    quint8 byAddrLo() const override { return m_model.addrLo(); }
    void ExternalEmStop() override { m_model.externalEmStop(); }
    void ResumeFromEmStop() override { m_model.clearEmStop(); }
    void cmdItemStop_Click() { m_model.stopButton(); }
    // The alert's Resume.
    void clearEmStop() { m_model.clearEmStop(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void build();
    void refresh();
    void openOptions();

    ThrottleModel m_model;

    std::array<StateButton *, 9> m_fnButtons{};
    std::array<QLabel *, 9> m_fnLabels{};
    std::array<QLineEdit *, 9> m_captionBoxes{};
    std::array<QCheckBox *, 9> m_useBoxes{};
    std::array<QCheckBox *, 9> m_latchBoxes{};
    QGroupBox *m_speedFrame = nullptr;
    SpeedDiscWidget *m_disc = nullptr;
    StateButton *m_stop = nullptr;
    StatePushButton *m_emStop = nullptr;
    QLabel *m_emStopMark = nullptr;
    QLabel *m_activeMark = nullptr;
    QLineEdit *m_speedText = nullptr;
    QLineEdit *m_stepText = nullptr;
    std::array<StateButton *, 2> m_dirButtons{};
    std::array<QLabel *, 2> m_dirLabels{};
    std::array<QToolButton *, 4> m_stepButtons{};
    QPushButton *m_options = nullptr;
    QPushButton *m_optionsOk = nullptr;
    QPushButton *m_optionsCancel = nullptr;
    QLabel *m_stepDetails = nullptr;
    std::array<QLabel *, 3> m_stepTypes{};
    std::array<QComboBox *, 3> m_stepLists{};
    QCheckBox *m_centreZero = nullptr;
    QCheckBox *m_percent = nullptr;
};
