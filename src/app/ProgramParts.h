// The operator's program put together: the subsystems that attach to the main window, made and bound to each
// other in the order they need, and taken down last made, first gone. main() and the tests that drive the
// whole program build it through this one class, so both always have the same parts.
#pragma once

#include <memory>

class AiuAttachment;
class BackupMenus;
class ConsistMenus;
class CabStatusAttachment;
class CabAllocationMenus;
class CvEditorAttachment;
class DiagnosticsMenu;
class ItemListAttachment;
class LinkAttach;
class MacroMenus;
class MemoryTools;
class MimicAttachment;
class MorvaneState;
class OperateAttachment;
class PrintAttachment;
class Settings;
class StationSetupMenus;
class TutorialAttachment;
class UpdateAttachment;
class frmMorvane;

class ProgramParts
{
public:
    // Before the window's start-up (Form_Load); start() once the window is shown.
    ProgramParts(frmMorvane &window, MorvaneState &state, Settings &settings);
    ~ProgramParts();

    void start();
    // The link's timer and its command server; start() starts them too when the start-up has not.
    void startLink();

    LinkAttach &link() { return *m_link; }
    ItemListAttachment &itemList() { return *m_itemList; }
    OperateAttachment &operate() { return *m_operate; }
    BackupMenus &backups() { return *m_backups; }
    CvEditorAttachment &editors() { return *m_editors; }
    AiuAttachment &aiuAllocation() { return *m_aiuAllocation; }
    MacroMenus &macros() { return *m_macros; }
    MimicAttachment &mimic() { return *m_mimic; }
    StationSetupMenus &stationSetup() { return *m_stationSetup; }
    ConsistMenus &consists() { return *m_consists; }
    CabStatusAttachment &cabStatus() { return *m_cabStatus; }
    CabAllocationMenus &cabAllocation() { return *m_cabAllocation; }
    PrintAttachment &print() { return *m_print; }
    TutorialAttachment &tutorial() { return *m_tutorial; }
    UpdateAttachment &updates() { return *m_updates; }

private:
    std::unique_ptr<LinkAttach> m_link;
    std::unique_ptr<ItemListAttachment> m_itemList;
    std::unique_ptr<OperateAttachment> m_operate;
    std::unique_ptr<CvEditorAttachment> m_editors;
    std::unique_ptr<BackupMenus> m_backups;
    std::unique_ptr<AiuAttachment> m_aiuAllocation;
    std::unique_ptr<DiagnosticsMenu> m_diagnostics;
    std::unique_ptr<MemoryTools> m_memoryTools;
    std::unique_ptr<MacroMenus> m_macros;
    std::unique_ptr<MimicAttachment> m_mimic;
    std::unique_ptr<StationSetupMenus> m_stationSetup;
    std::unique_ptr<ConsistMenus> m_consists;
    std::unique_ptr<CabStatusAttachment> m_cabStatus;
    std::unique_ptr<CabAllocationMenus> m_cabAllocation;
    std::unique_ptr<PrintAttachment> m_print;
    std::unique_ptr<UpdateAttachment> m_updates;
    std::unique_ptr<TutorialAttachment> m_tutorial;
    frmMorvane &m_window;
};
