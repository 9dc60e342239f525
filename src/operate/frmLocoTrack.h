#pragma once

#include "operate/LocoTrackModel.h"
#include "platform/MessageService.h"

#include <QDialog>

class MorvaneState;
class OperateHost;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Loco Tracking Setup": places the current locomotive or consist in a block of the mimic set, or takes it
// out of tracking. A thin view over LocoTrackModel.
class frmLocoTrack : public QDialog
{
    Q_OBJECT
public:
    frmLocoTrack(OperateHost &host, MorvaneState &state, MessageService &messages, QWidget *owner = nullptr);

    LocoTrackModel &model() { return m_model; }
    void cmdTrackLoco_Click();
    void cmdStopTrack_Click();
    QLineEdit *txtBlkNumber() const { return m_block; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Frees the window once no message of its own is open.
    void closeEvent(QCloseEvent *event) override;

private:
    void fill();
    Msg::Answer ask(const QString &text, Msg::Style style, const QString &title);
    void showMessage(const std::optional<LocoTrackModel::Message> &m);
    // The block number's check of what the user typed: after each key, or on leaving the box (Enter too).
    void blockCheck(bool leaving);
    void backToMain();

    LocoTrackModel m_model;
    MessageService &m_messages;
    QLabel *m_addressLabel = nullptr;
    QLineEdit *m_address = nullptr;
    QLabel *m_currLabel = nullptr;
    QLineEdit *m_current = nullptr;
    QLineEdit *m_desc = nullptr;
    QLineEdit *m_block = nullptr;
    QLineEdit *m_name = nullptr;
    QRadioButton *m_west = nullptr;
    QRadioButton *m_east = nullptr;
    QPushButton *m_stop = nullptr;
};
