#include "link/TransferLockout.h"

#include "core/MainMenus.h"
#include "core/MorvaneState.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"

namespace transferLockout {

void lockOut(MainMenus &menus, LinkController &link)
{
    menus.setItemEnabled(QStringLiteral("mnuNCE"), false);
    link.setNCEMenuOn(false);
    setOperateEntries(menus, false);
}

void releaseMenus(MainMenus &menus, LinkController &link)
{
    menus.setItemEnabled(QStringLiteral("mnuNCE"), true);
    link.setNCEMenuOn(true);
    menus.setItemEnabled(QStringLiteral("mnuRoute"), true);
    menus.setButtonEnabled(QStringLiteral("RouteMacroTable"), true);
    menus.setItemEnabled(QStringLiteral("mnuMimic"), true);
}

void setOperateEntries(MainMenus &menus, bool enabled)
{
    for (const char *name : {"mnuItemAllocNCE", "mnuItemOperate", "mnuPopUpAllocNCE", "mnuPopUpOperate"})
        menus.setItemEnabled(QLatin1String(name), enabled);
    menus.setButtonEnabled(QStringLiteral("Operate"), enabled);
}

bool stationTaken(const MainMenus &menus, const LinkController &link, const MorvaneState &state)
{
    return state.link().bNCECabRescan || state.transfers().bNCECabs || !menus.itemEnabled(QStringLiteral("mnuNCE")) ||
           link.transferBusy() || link.memoryTurnHeld();
}

} // namespace transferLockout
