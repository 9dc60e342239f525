// The menu locks: while operate panels, editors or blocking dialogs hold items of the list, the list's editing
// commands are switched off, and back on when the last one closes. Each call recomputes the condition from the
// counts, so callers change their counts first and call after. Without an item list nothing is locked; what a lock took while a list was open
// comes back once nothing holds it.
#pragma once

class MainMenus;
class MorvaneState;
class ServerControl;

class MenuLocks
{
public:
    MenuLocks(MorvaneState &state, MainMenus &menus, ServerControl &server);

    void SetOperateLock();
    void SetDialogLock();
    void EnableMainMenus(bool enable);

private:
    void fileEntries(bool enabled);
    void popUpEntries(bool enabled);
    bool anyHold() const;
    void giveBackWithoutList();

    MorvaneState &m_state;
    MainMenus &m_menus;
    ServerControl &m_server;
};
