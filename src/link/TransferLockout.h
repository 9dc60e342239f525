// The menus a command-station transfer takes from the user while it runs and gives back when it ends, is
// refused or fails, so that no second transfer or operate window starts meanwhile.
#pragma once

class LinkController;
class MainMenus;
class MorvaneState;

namespace transferLockout {

// The NCE menu and the operate entries off.
void lockOut(MainMenus &menus, LinkController &link);
// The NCE, route and mimic menus back.
void releaseMenus(MainMenus &menus, LinkController &link);
void setOperateEntries(MainMenus &menus, bool enabled);
// The station is not free for an NCE menu entry: a cab scan or cab read runs, a transfer has the NCE menu off, a
// transfer runs or a window has the memory.
bool stationTaken(const MainMenus &menus, const LinkController &link, const MorvaneState &state);

} // namespace transferLockout
