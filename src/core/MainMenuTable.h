// The main window's menus and toolbar as data: every menu entry with its menu, name, caption, shortcut, kind,
// the subsystem window it leads to and the handler a click runs; every toolbar button with its picture key, tip,
// the menu entry whose handler it runs and the window it leads to. The window builds itself from these tables,
// and an entry that leads to a window stays disabled until that window is built (SubsystemWindows.h).
#pragma once

#include "core/SubsystemWindows.h"

#include <QStringList>
#include <optional>
#include <span>

namespace MainMenuTable {

enum class Kind {
    Command,   // a plain entry: a click runs its handler
    Check,     // an entry with a check mark: a click toggles it, then runs its handler
    Submenu,   // opens a menu of its own (named after the entry)
    Separator, // a line; "-" unless the window shows or hides it by name
};

inline constexpr std::optional<SubsystemWindow> kNone{};

struct TopMenu {
    const char *name;
    const char *caption;
};

struct MenuEntry {
    const char *menu; // the menu it stands in
    const char *name; // "-": an unnamed separator
    const char *caption;
    const char *shortcut;
    Kind kind;
    bool hidden;
    std::optional<SubsystemWindow> window; // the window it leads to, when another subsystem builds it
    const char *handler = nullptr;         // the handler a click runs; nullptr: the entry's own name

    const char *handlerKey() const { return handler ? handler : name; }
};

struct ToolbarButton {
    const char *key;     // the picture key, and the button's name after "tbr"
    const char *tip;     // the tool tip, also the button's accessible name
    const char *handler; // the menu entry whose handler a click runs; empty: nothing
    bool separatorAfter;
    std::optional<SubsystemWindow> window;
};

// The menu bar in order; the pop-up menu of the list ("mnuPopUp") is not on it.
std::span<const TopMenu> topMenus();
std::span<const MenuEntry> menuEntries();
std::span<const ToolbarButton> toolbarButtons();
// The menu entry a toolbar button stands for (its enabled state is the button's), or empty.
QString entryOfButton(const QString &key);
// The menu entries (by name) and toolbar buttons ("button:" and the key) that lead to the window.
QStringList entriesOf(SubsystemWindow window);
// "Display Mimic" holds one entry per diagram, mnuMimicDiag0 ("No Mimics Loaded") to this.
inline constexpr int kLastMimicDiagram = 32;

} // namespace MainMenuTable
