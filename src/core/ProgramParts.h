// The operator's program put together: the subsystems that attach to the main window, made and bound to each
// other in the order they need, and taken down last made, first gone. main() and the tests that drive the
// whole program build it through this one class, so both always have the same parts.
#pragma once

#include <memory>

class BackupMenus;
class ItemListAttachment;
class LinkAttach;
class MorvaneState;
class OperateAttachment;
class Settings;
class frmMorvane;

class ProgramParts
{
public:
    // Before the window's start-up (Form_Load); start() once the window is shown.
    ProgramParts(frmMorvane &window, MorvaneState &state, Settings &settings);
    ~ProgramParts();

    void start();

    LinkAttach &link() { return *m_link; }
    ItemListAttachment &itemList() { return *m_itemList; }
    OperateAttachment &operate() { return *m_operate; }
    BackupMenus &backups() { return *m_backups; }

private:
    std::unique_ptr<LinkAttach> m_link;
    std::unique_ptr<ItemListAttachment> m_itemList;
    std::unique_ptr<OperateAttachment> m_operate;
    std::unique_ptr<BackupMenus> m_backups;
};
