// What a memory transfer shows in the main window: the busy pointer, the menus it gives back, its messages,
// the save dialog, the transfer wait window and the status bar's scan lamp. Windows that ask for transfer data
// (setup, allocation, macros, memory watch) add their own views when they exist.
#pragma once

#include "transfer/TransferView.h"

class LinkController;
class MainWindowHost;

class MainTransferView : public TransferView
{
public:
    MainTransferView(MainWindowHost &window, LinkController &link) : m_window(window), m_link(link) {}

    void setBusy(bool busy) override;
    void releaseInterface() override;
    void setOperateEnabled(bool on) override;
    void message(const QString &text, const QString &title, MessageIcon icon) override;
    QString askSavePath(const SaveRequest &request) override;
    void setProgress(double percent) override;
    void setProgressCaption(const QString &caption) override;
    void closeProgress() override;
    void scanLamp(ScanLamp lamp) override;
    void scanTip(const QString &tip) override;
    void scanCaption(const QString &caption) override;
    void connectionTip(const QString &tip) override;
    void connectionLost() override;
    void macroRestoreComplete(bool ok) override;
    void macrosRetrieved(int first, int count, int bytesPerMacro, const QString &rawHex) override;
    void macroRetrieveFailed() override;

    // The route macro window, which takes the macro reads and writes it started; null while none.
    void setMacroView(TransferView *view) { m_macroView = view; }

    // The command-station setup, which opens its window with what a setup read delivered; null while none.
    void setSetupView(TransferView *view) { m_setupView = view; }
    void showSetupWindow(const NceSetupData &data) override;
    // The hand-held cab status window, which takes the page reads and the page writes it started; null while none.
    void setCabStatusView(TransferView *view) { m_cabStatusView = view; }
    void cabStatusRefreshed(int cab) override;
    void cabWriteFinished(CabWriteEnd end) override;
    void cabWriteFailed(bool allocationWindow) override;

    // The memory window and the memory watch of the Diagnostics menu, while one is open; null: none.
    void setDiagnosticView(TransferView *view) { m_diag = view; }
    void memAddress(const QString &text) override;
    void memProgress(double percent) override;
    void memRetries(int count) override;
    void memFailed() override;
    void memClose() override;
    void watchText(const QString &text) override;
    void watchLamp(ScanLamp lamp) override;
    void watchPaused() override;
    void watchClose() override;

    // The cab allocation window, which takes the cab page reads and writes it started; null while none.
    void setAllocationView(TransferView *view) { m_allocView = view; }
    void allocationRefreshed(int cab) override;
    void allocationEnable() override;

private:
    MainWindowHost &m_window;
    LinkController &m_link;
    QString m_scanTip;
    TransferView *m_diag = nullptr;
    TransferView *m_macroView = nullptr;
    TransferView *m_setupView = nullptr;
    TransferView *m_cabStatusView = nullptr;
    TransferView *m_allocView = nullptr;
};
