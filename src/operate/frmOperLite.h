#pragma once

#include "operate/LightItModel.h"
#include "operate/OperatePanelWindow.h"
#include "operate/StateButton.h"

#include <array>

class MorvaneState;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The Light-It panel window: LED function buttons (Loco mode), the accessory button (Accessory mode), the
// eighteen aspect buttons (Signal mode) and the brightness controls. A thin view over LightItModel.
class frmOperLite : public OperatePanelWindow
{
    Q_OBJECT
public:
    frmOperLite(OperateHost &host, MorvaneState &state, MessageService &messages, QWidget *parent = nullptr);

    bool load(const QString &rowKey);
    LightItModel &model() { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void build();
    void refresh();
    void transferStep();

    LightItModel m_model;

    std::array<QLabel *, 3> m_leds{};
    std::array<StateButton *, 3> m_ledButtons{};
    std::array<QLabel *, 4> m_locoLabels{};
    QLabel *m_acsyLabel = nullptr;
    StateButton *m_acsyButton = nullptr;
    std::array<QLabel *, 3> m_markers{};
    std::array<QLineEdit *, 3> m_bright{};
    std::array<QToolButton *, 4> m_brightButtons{};
    QPushButton *m_confirm = nullptr;
    QGroupBox *m_aspects = nullptr;
    std::array<StateButton *, 18> m_aspectButtons{};
};
