// Attaches printing and export to the main window: File > Print... and the toolbar's Print button open the print
// window over the item list, File > Print Setup... shows the printer set-up of the current printer. It reads the
// item list, the route macro window, the AIU allocation and the mimic set for the reports and keeps the printing
// sub-state (the printer chosen for this run). Created by the program after those parts, destroyed before them.
#pragma once

#include "print/PrintState.h"
#include "print/ReportSources.h"
#include "print/frmPrint.h"

#include <QObject>
#include <QPointer>

class AiuAttachment;
class ItemListAttachment;
class MacroMenus;
class MainWindowHost;
class MimicAttachment;
class MorvaneState;
class Settings;

class PrintAttachment : public QObject, public ReportSources
{
    Q_OBJECT
public:
    PrintAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings, ItemListAttachment &itemList,
                    MacroMenus &macros, AiuAttachment &aiu, MimicAttachment &mimic, QObject *parent = nullptr);
    ~PrintAttachment() override;

    PrintState &printState() { return m_printState; }
    // The services the print window is made with; tests replace the printer and the link.
    frmPrint::Services &services() { return m_services; }
    // The open print window, while it is shown.
    frmPrint *window() const { return m_dialog; }

    void mnuFilePrint_Click();
    void mnuFilePrintSetup_Click();

    // ReportSources
    ItemRows itemRows() const override;
    bool itemListLoaded() const override;
    bool routeMacrosLoaded() const override;
    ListReports::MacroGrid macroGrid() const override;
    bool aiuAllocLoaded() const override;
    ListReports::AiuReportData aiuData() const override;
    bool mimicSetLoaded() const override;
    QString mimicSetFile() const override;
    const TurnoutTables &turnouts() const override;
    const BlockTables &blocks() const override;

private:
    PollGate::Hold takeLink();

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    Settings &m_settings;
    ItemListAttachment &m_itemList;
    MacroMenus &m_macros;
    AiuAttachment &m_aiu;
    MimicAttachment &m_mimic;
    PrintState m_printState;
    frmPrint::Services m_services;
    QPointer<frmPrint> m_dialog;
};
