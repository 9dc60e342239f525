// What a memory transfer shows in the main window: its messages and the status bar's scan lamp. Windows that
// ask for transfer data (setup, allocation, macros, memory watch) add their own views when they exist.
#pragma once

#include "transfer/TransferView.h"

class frmMorvane;

class MainTransferView : public TransferView
{
public:
    explicit MainTransferView(frmMorvane &window) : m_window(window) {}

    void setBusy(bool busy) override;
    void message(const QString &text, const QString &title, MessageIcon icon) override;
    void scanLamp(ScanLamp lamp) override;
    void scanTip(const QString &tip) override;

private:
    frmMorvane &m_window;
    QString m_scanTip;
};
