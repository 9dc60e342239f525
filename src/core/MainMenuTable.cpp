/*
 * Holds the program's menu bar, menu entries and toolbar buttons as constant tables and answers
 * questions about them. Each entry names the menu it sits in, so a row whose menu is another
 * entry's name (as mnuViewArrangeItems or mnuMimicArrange) lies in that entry's submenu, and the
 * mnuPopUp rows form a menu that is not on the bar. Entries and buttons can carry the subsystem
 * window they lead to. entryOfButton turns a button key into the menu entry whose handler the
 * button runs, and entriesOf gathers every entry and button tied to one window.
 */
#include "core/MainMenuTable.h"

namespace MainMenuTable {
namespace {

// The nine menus of the bar, each as its name and caption; the ampersand in a caption marks the
// letter that opens the menu from the keyboard. Rows of kEntries name these menus in their first
// field, so a name changed here has to change in every one of those rows too.
const TopMenu kTopMenus[] = {{"mnuFile", "&File"},   {"mnuEdit", "&Edit"},        {"mnuView", "&View"},
                             {"mnuItem", "&Item"},   {"mnuNCE", "&NCE"},          {"mnuRoute", "&Route"},
                             {"mnuMimic", "&Mimic"}, {"mnuDiag", "&Diagnostics"}, {"mnuHelp", "&Help"}};

// menu, name, caption, shortcut, kind, hidden, the window it leads to.
const MenuEntry kEntries[] = {
    {"mnuFile", "mnuFileNew", "&New", "Ctrl+N", Kind::Command, false, kNone},
    {"mnuFile", "mnuFileOpen", "&Open", "Ctrl+O", Kind::Command, false, kNone},
    {"mnuFile", "mnuFileOpenMerge", "Open &Merge", "Ctrl+M", Kind::Command, false, kNone},
    {"mnuFile", "mnuFileClose", "&Close", "", Kind::Command, false, kNone},
    {"mnuFile", "-", "", "", Kind::Separator, false, kNone},
    {"mnuFile", "mnuFileAutoLoad", "&Auto Load Item List", "", Kind::Check, false, kNone},
    {"mnuFile", "mnuFileSave", "Save", "", Kind::Command, true, kNone},
    {"mnuFile", "mnuFileSaveAs", "&Save As...", "Ctrl+S", Kind::Command, false, kNone},
    {"mnuFile", "mnuFileSaveChecked", "Save Chec&ked...", "", Kind::Command, false, kNone},
    {"mnuFile", "mnuFileProperties", "Proper&ties", "", Kind::Command, false, kNone},
    {"mnuFile", "-", "", "", Kind::Separator, false, kNone},
    {"mnuFile", "mnuFileComboData", "Combo &Data Restore Setup ", "", Kind::Check, false, SubsystemWindow::ComboData},
    {"mnuFile", "mnuFileAIUAlloc", "Auto Load AI&U Allocation", "", Kind::Check, false, SubsystemWindow::AIUAllocation},
    {"mnuFile", "mnuFileSaveAIU", "Save A&IU Allocation", "", Kind::Command, true, SubsystemWindow::AIUAllocation},
    {"mnuFile", "mnuFileMimicLoad", "Auto &Load Mimic Set", "", Kind::Check, false, SubsystemWindow::Mimic},
    {"mnuFile", "-", "", "", Kind::Separator, false, kNone},
    {"mnuFile", "mnuFilePrintSetup", "Print Set&up...", "", Kind::Command, false, SubsystemWindow::Print},
    {"mnuFile", "mnuFilePrintPreview", "Print Pre&view", "", Kind::Command, false, SubsystemWindow::Print},
    {"mnuFile", "mnuFilePrint", "&Print...", "Ctrl+P", Kind::Command, false, SubsystemWindow::Print},
    {"mnuFile", "mnuFileMRUSep", "", "", Kind::Separator, false, kNone}, // separator above the recent files
    {"mnuFile", "mnuFileMRU0", "", "", Kind::Command, true, kNone},
    {"mnuFile", "mnuFileMRU1", "", "", Kind::Command, true, kNone},
    {"mnuFile", "mnuFileMRU2", "", "", Kind::Command, true, kNone},
    {"mnuFile", "mnuFileMRU3", "", "", Kind::Command, true, kNone},
    {"mnuFile", "mnuFileMRU4", "", "", Kind::Command, true, kNone},
    {"mnuFile", "mnuFileMRU5", "", "", Kind::Command, true, kNone},
    {"mnuFile", "mnuFileMRU6", "", "", Kind::Command, true, kNone},
    {"mnuFile", "mnuFileMRU7", "", "", Kind::Command, true, kNone},
    {"mnuFile", "-", "", "", Kind::Separator, false, kNone},
    {"mnuFile", "mnuFileExit", "E&xit", "", Kind::Command, false, kNone},

    {"mnuEdit", "mnuEditUndo", "&Undo", "Ctrl+Z", Kind::Command, false, kNone},
    {"mnuEdit", "mnuEditRedo", "&Redo", "Ctrl+Y", Kind::Command, false, kNone},
    {"mnuEdit", "-", "", "", Kind::Separator, false, kNone},
    {"mnuEdit", "mnuEditFind", "&Find", "Ctrl+F", Kind::Command, false, kNone},
    {"mnuEdit", "-", "", "", Kind::Separator, false, kNone},
    {"mnuEdit", "mnuEditCut", "Cu&t", "Ctrl+X", Kind::Command, false, kNone},
    {"mnuEdit", "mnuEditCutAppend", "Cut Appe&nd", "Ctrl+U", Kind::Command, false, kNone},
    {"mnuEdit", "mnuEditCopy", "&Copy", "Ctrl+C", Kind::Command, false, kNone},
    {"mnuEdit", "mnuEditCopyAppend", "Cop&y Append", "Ctrl+D", Kind::Command, false, kNone},
    {"mnuEdit", "mnuEditPaste", "&Paste", "Ctrl+V", Kind::Command, false, kNone},
    {"mnuEdit", "mnuEditPasteSpecial", "Paste &Special...", "", Kind::Command, true, kNone},
    {"mnuEdit", "mnuEditEmpty", "&Empty Buffer", "Ctrl+E", Kind::Command, false, kNone},
    {"mnuEdit", "-", "", "", Kind::Separator, false, kNone},
    {"mnuEdit", "mnuEditInsertBlank", "Insert &Blank Item", "Shift+Ins", Kind::Command, false, kNone},
    {"mnuEdit", "mnuEditDelete", "&Delete Item", "Del", Kind::Command, false, kNone},
    {"mnuEdit", "-", "", "", Kind::Separator, false, kNone},
    {"mnuEdit", "mnuEditCheckAll", "Chec&k All", "Ctrl+K", Kind::Command, false, kNone},
    {"mnuEdit", "mnuEditCheckSelected", "Check Se&lected", "Ctrl+L", Kind::Command, false, kNone},
    {"mnuEdit", "mnuEditInvertChecked", "In&vert Checked", "Ctrl+J", Kind::Command, false, kNone},
    {"mnuEdit", "mnuEditSelectAll", "Select &All", "Ctrl+A", Kind::Command, false, kNone},
    {"mnuEdit", "mnuEditInvertSelection", "&Invert Selection", "Ctrl+I", Kind::Command, false, kNone},
    {"mnuEdit", "mnuEditMacros", "Edit / Run &Macros", "", Kind::Command, true, SubsystemWindow::Macros},

    {"mnuView", "mnuViewToolbar", "&Toolbar", "", Kind::Check, false, kNone},
    {"mnuView", "mnuViewStatusBar", "Status &Bar", "", Kind::Check, false, kNone},
    {"mnuView", "-", "", "", Kind::Separator, false, kNone},
    {"mnuView", "mnuViewChecked", "Show Chec&ked Only", "", Kind::Check, false, kNone},
    {"mnuView", "-", "", "", Kind::Separator, false, kNone},
    {"mnuView", "mnuViewLargeIcons", "Lar&ge Icons", "", Kind::Check, false, kNone},
    {"mnuView", "mnuViewSmallIcons", "&Small Icons", "", Kind::Check, false, kNone},
    {"mnuView", "mnuViewList", "&List", "", Kind::Check, false, kNone},
    {"mnuView", "mnuViewDetails", "&Details", "", Kind::Check, false, kNone},
    {"mnuView", "-", "", "", Kind::Separator, false, kNone},
    {"mnuView", "mnuViewArrangeItems", "&Arrange Items", "", Kind::Submenu, false, kNone},
    {"mnuViewArrangeItems", "mnuVAIByDesc", "by &Description", "", Kind::Command, false, kNone},
    {"mnuViewArrangeItems", "mnuVAIByType", "by &Type", "", Kind::Command, false, kNone},
    {"mnuViewArrangeItems", "mnuVAIByFlags", "by &Flags", "", Kind::Command, false, kNone},
    {"mnuViewArrangeItems", "mnuVAIByPriAddr", "by &Primary Address", "", Kind::Command, false, kNone},
    {"mnuViewArrangeItems", "mnuVAIByExtAddr", "by &Extended Address", "", Kind::Command, false, kNone},
    {"mnuViewArrangeItems", "mnuVAIByFileOrd", "by File &Order", "", Kind::Command, false, kNone},
    {"mnuView", "mnuViewLineUpIcons", "Li&ne Up Icons", "", Kind::Command, false, kNone},
    {"mnuView", "-", "", "", Kind::Separator, false, kNone},
    {"mnuView", "mnuViewConsists", "&Consist Status - Cmnd Stn / Item List", "", Kind::Command, false,
     SubsystemWindow::ConsistStatus},
    {"mnuView", "mnuViewConsistBackup", "Consist Status - Backup &File / Item List", "", Kind::Command, false,
     SubsystemWindow::ConsistStatus},
    {"mnuView", "mnuViewAIUAlloc", "AI&U Status - Turnout / Block Allocation", "", Kind::Command, false,
     SubsystemWindow::AIUAllocation},
    {"mnuView", "mnuViewHHCStatus", "Morvane &HHC Status", "", Kind::Command, true, SubsystemWindow::CabStatus},
    {"mnuView", "-", "", "", Kind::Separator, false, kNone},
    {"mnuView", "mnuViewRefresh", "&Refresh Item Allocation && Status", "", Kind::Check, false, kNone},
    {"mnuView", "mnuViewMonitor", "&Monitor AIU/Cab Scan", "", Kind::Check, false, kNone},
    {"mnuView", "mnuViewConfig", "Con&figuration...", "", Kind::Command, true, SubsystemWindow::StationSetup},

    {"mnuItem", "mnuItemEditCVs", "&Edit CVs", "", Kind::Command, false, SubsystemWindow::CVEditor},
    {"mnuItem", "mnuItemAllocNCE", "Allocate &NCE Cab", "", Kind::Command, false, SubsystemWindow::CabAllocation},
    {"mnuItem", "mnuItemDeallocate", "&Deallocate", "", Kind::Command, false, SubsystemWindow::CabAllocation},
    {"mnuItem", "mnuItemOperate", "&Operate", "", Kind::Command, false, kNone},
    {"mnuItem", "mnuItemLocoTrack", "&Loco Tracking", "", Kind::Command, true, kNone},

    {"mnuNCE", "mnuNCESystBack", "&System Backup", "", Kind::Command, false, SubsystemWindow::Backups},
    {"mnuNCE", "mnuNCECnstBack", "&Consist Backup", "", Kind::Command, false, kNone},
    {"mnuNCE", "mnuNCEMacrBack", "&Macro Backup", "", Kind::Command, false, SubsystemWindow::Backups},
    {"mnuNCE", "mnuNCEHandBack", "&Handheld Cab Backup", "", Kind::Command, false, SubsystemWindow::Backups},
    {"mnuNCE", "mnuNCEComboBack", "PowerCab Combo &Backup", "", Kind::Command, false, SubsystemWindow::Backups},
    {"mnuNCE", "-", "", "", Kind::Separator, false, kNone},
    {"mnuNCE", "mnuNCESystRest", "S&ystem Restore", "", Kind::Command, false, SubsystemWindow::Backups},
    {"mnuNCE", "mnuNCECnstRest", "C&onsist Restore", "", Kind::Command, false, kNone},
    {"mnuNCE", "mnuNCEMacrRest", "M&acro Restore", "", Kind::Command, false, SubsystemWindow::Backups},
    {"mnuNCE", "mnuNCEHandRest", "Han&dheld Cab Restore", "", Kind::Command, false, SubsystemWindow::Backups},
    {"mnuNCE", "mnuNCEComboRest", "PowerCab Combo &Restore", "", Kind::Command, false, SubsystemWindow::Backups},
    {"mnuNCE", "-", "", "", Kind::Separator, false, kNone},
    {"mnuNCE", "mnuNCESetupCmnd", "Comma&nd Station Setup", "", Kind::Command, false, SubsystemWindow::StationSetup},
    {"mnuNCE", "mnuNCESetupHCab", "Handh&eld Cab / AIU Status", "", Kind::Command, false, SubsystemWindow::CabStatus},
    {"mnuNCE", "-", "", "", Kind::Separator, false, kNone},
    {"mnuNCE", "mnuNCEFindSystems", "Find Connected Systems", "", Kind::Command, false, kNone},
    {"mnuNCE", "mnuNCESelConnect", "Select Connection", "", Kind::Submenu, false, kNone},

    {"mnuRoute", "mnuRouteDisplay", "&Display Route Macro Table", "", Kind::Command, false, SubsystemWindow::Macros},
    {"mnuRoute", "mnuRouteLoadNew", "&New Macro Sets", "", Kind::Command, false, SubsystemWindow::Macros},
    {"mnuRoute", "mnuRouteLoadFile", "&Load Macro Set from File", "", Kind::Command, true, SubsystemWindow::Macros},
    {"mnuRoute", "mnuRouteLoadCmnd", "Load &Macro Set from Cmnd Stn", "", Kind::Command, true, SubsystemWindow::Macros},

    {"mnuMimic", "mnuMimicLoad", "&Load Mimic Set", "", Kind::Command, false, SubsystemWindow::Mimic},
    {"mnuMimic", "mnuMimicSave", "&Save All Mimics", "", Kind::Command, false, SubsystemWindow::Mimic},
    {"mnuMimic", "mnuMimicNew", "&New Mimic", "", Kind::Command, false, SubsystemWindow::Mimic},
    {"mnuMimic", "-", "", "", Kind::Separator, false, kNone},
    {"mnuMimic", "mnuMimicPrepFind", "One-Click &Find Route", "", Kind::Check, false, SubsystemWindow::Mimic},
    {"mnuMimic", "mnuMimicPrepEdit", "One-Click &Edit Mimic", "", Kind::Check, false, SubsystemWindow::Mimic},
    {"mnuMimic", "mnuMimicPrepClick", "One-Click S&witch Turnout", "", Kind::Check, false, SubsystemWindow::Mimic},
    {"mnuMimic", "-", "", "", Kind::Separator, false, kNone},
    {"mnuMimic", "mnuMimicRefresh", "&Refresh All", "", Kind::Command, false, SubsystemWindow::Mimic},
    {"mnuMimic", "mnuMimicSelDiag", "&Display Mimic", "", Kind::Submenu, false, SubsystemWindow::Mimic},
    {"mnuMimic", "mnuMimicArrange", "&Arrange Mimic Set", "", Kind::Submenu, false, SubsystemWindow::Mimic},
    {"mnuMimicArrange", "mnuMimicCascade", "&Cascade", "", Kind::Check, false, SubsystemWindow::Mimic},
    {"mnuMimicArrange", "mnuMimicTile", "&Tile", "", Kind::Check, false, SubsystemWindow::Mimic},
    {"mnuMimic", "mnuMimicReorder", "Reorder &Mimic Set", "", Kind::Command, false, SubsystemWindow::Mimic},
    {"mnuMimic", "mnuMimicUndo", "Mimic &Undo", "", Kind::Command, true, SubsystemWindow::Mimic},
    {"mnuMimic", "mnuMimicRedo", "Mimic &Redo", "", Kind::Command, true, SubsystemWindow::Mimic},

    {"mnuDiag", "mnuDiagConnect", "&Connect", "", Kind::Command, false, kNone},
    {"mnuDiag", "mnuDiagDisconnect", "D&isconnect", "", Kind::Command, false, kNone},
    {"mnuDiag", "mnuDiagNCECommand", "&NCE Command", "", Kind::Command, false, SubsystemWindow::Diagnostics},
    {"mnuDiag", "-", "", "", Kind::Separator, false, kNone},
    {"mnuDiag", "mnuDiagNCEBackup", "NCE &Backup", "", Kind::Command, false, SubsystemWindow::Diagnostics},
    {"mnuDiag", "mnuDiagNCERestore", "NCE Res&tore", "", Kind::Command, false, SubsystemWindow::Diagnostics},
    {"mnuDiag", "mnuDiagNCEWatch", "NCE &Watch", "", Kind::Command, false, SubsystemWindow::Diagnostics},
    {"mnuDiag", "mnuDiagPwrCabFull", "&PowerCab/SB5 Memory Dump", "", Kind::Command, false,
     SubsystemWindow::Diagnostics},
    {"mnuDiag", "-", "", "", Kind::Separator, false, kNone},
    {"mnuDiag", "mnuDiagStartLog", "Start Status &Log", "", Kind::Check, false, SubsystemWindow::Diagnostics},
    {"mnuDiag", "mnuDiagStopLog", "Stop Status Lo&g", "", Kind::Check, false, SubsystemWindow::Diagnostics},
    {"mnuDiag", "mnuDiagSaveLog", "&Save Status Log", "", Kind::Check, false, SubsystemWindow::Diagnostics},
    {"mnuDiag", "mnuDiagViewLog", "&View Status Log", "", Kind::Command, false, SubsystemWindow::Diagnostics},
    {"mnuDiag", "mnuDiagSaveCabLog", "Save NCE C&ab Log", "", Kind::Command, false, SubsystemWindow::Diagnostics},
    {"mnuDiag", "mnuDiagCmndLog", "S&how Command Log", "", Kind::Command, false, SubsystemWindow::Diagnostics},
    {"mnuDiag", "-", "", "", Kind::Separator, false, kNone},
    {"mnuDiag", "mnuDiagViewTurnouts", "View &Turnout Status", "", Kind::Command, false,
     SubsystemWindow::AIUAllocation},
    {"mnuDiag", "mnuDiagViewBlock", "View Bloc&k Alloc Status", "", Kind::Command, false, SubsystemWindow::Mimic},
    {"mnuDiag", "mnuDiagViewTrack", "View Tracking Block Ad&jacency", "", Kind::Command, false, SubsystemWindow::Mimic},
    {"mnuDiag", "-", "", "", Kind::Separator, false, kNone},
    {"mnuDiag", "mnuDiagClearEmSt", "Clear E&m'gncy Stop", "", Kind::Command, false, SubsystemWindow::Diagnostics},
    {"mnuDiag", "mnuDiagAckOLoad", "Ack &Overload", "", Kind::Command, true, SubsystemWindow::Diagnostics},
    {"mnuDiag", "mnuDiagTrackPower", "&Enable Track Power", "", Kind::Command, false, SubsystemWindow::Diagnostics},
    {"mnuDiag", "-", "", "", Kind::Separator, false, kNone},
    {"mnuDiag", "mnuDiagShowAcsyCV", "Show Accessor&y CVs", "", Kind::Check, false, SubsystemWindow::CVEditor},
    {"mnuDiag", "mnuDiagShowAllIndex", "Access All Inde&xed CVs", "", Kind::Check, false, SubsystemWindow::CVEditor},
    {"mnuDiag", "mnuDiagVerifyReads", "&Read Backups and CVs Twice", "", Kind::Check, false,
     SubsystemWindow::Diagnostics},
    {"mnuDiag", "mnuDiagClearMRU", "Clear MR&U List", "", Kind::Command, false, SubsystemWindow::Diagnostics},

    {"mnuHelp", "mnuHelpTopics", "Help &Topics", "", Kind::Command, false, kNone},
    {"mnuHelp", "mnuHelpTutorial", "&Start-Up Tutorial", "", Kind::Check, false, SubsystemWindow::Tutorial},
    {"mnuHelp", "-", "", "", Kind::Separator, false, kNone},
    {"mnuHelp", "mnuHelpSupport", "S&upport / Report Problems", "", Kind::Command, false, SubsystemWindow::Support},
    {"mnuHelp", "mnuHelpUpdate", "&Check for Updates", "", Kind::Command, false, SubsystemWindow::Updates},
    {"mnuHelp", "-", "", "", Kind::Separator, false, kNone},
    {"mnuHelp", "mnuHelpAbout", "&About Morvane", "", Kind::Command, false, kNone},

    {"mnuPopUp", "mnuPopUpEditCVs", "Edit CVs", "", Kind::Command, false, SubsystemWindow::CVEditor},
    {"mnuPopUp", "mnuPopUpAllocNCE", "Allocate NCE Cab", "", Kind::Command, false, SubsystemWindow::CabAllocation},
    {"mnuPopUp", "mnuPopUpDeallocate", "Deallocate", "", Kind::Command, false, SubsystemWindow::CabAllocation},
    {"mnuPopUp", "mnuPopUpOperate", "Operate", "", Kind::Command, false, kNone},
    {"mnuPopUp", "mnuPopUpLocoTrack", "Loco Tracking", "", Kind::Command, true, kNone},
    {"mnuPopUp", "-", "", "", Kind::Separator, false, kNone},
    {"mnuPopUp", "mnuPopUpDelItem", "Delete Item", "", Kind::Command, false, kNone},
    {"mnuPopUp", "mnuPopUpCut", "Cut", "", Kind::Command, false, kNone},
    {"mnuPopUp", "mnuPopUpCutAppend", "Cut Append", "", Kind::Command, false, kNone},
    {"mnuPopUp", "mnuPopUpCopy", "Copy", "", Kind::Command, false, kNone},
    {"mnuPopUp", "mnuPopUpCopyAppend", "Copy Append", "", Kind::Command, false, kNone},
};

// key, tip, the menu entry whose handler it runs, separator after it, the window it leads to.
const ToolbarButton kButtons[] = {
    {"New", "Create New Item List", "mnuFileNew", false, kNone},
    {"Open", "Open Item List", "mnuFileOpen", false, kNone},
    {"OpenMerge", "Open Item List and Merge with Current", "mnuFileOpenMerge", false, kNone},
    {"AutoLoad", "Auto Load Item List at Start-Up", "mnuFileAutoLoad", false, kNone},
    {"SaveAs", "Save Item List As . . .", "mnuFileSaveAs", false, kNone},
    {"SaveCheck", "Save Checked Items", "mnuFileSaveChecked", false, kNone},
    {"Print", "Print Item List or Item Details", "mnuFilePrint", true, SubsystemWindow::Print},
    {"Cut", "Cut Selected Item(s)", "mnuEditCut", false, kNone},
    {"CutAppend", "Cut Item(s) and Append to Buffer", "mnuEditCutAppend", false, kNone},
    {"Copy", "Copy Selected Item(s)", "mnuEditCopy", false, kNone},
    {"CopyAppend", "Copy Item(s) and Append to Buffer", "mnuEditCopyAppend", false, kNone},
    {"Paste", "Paste Item(s) from Buffer", "mnuEditPaste", false, kNone},
    {"Empty", "Empty Copy Buffer", "mnuEditEmpty", true, kNone},
    {"Undo", "Undo Last Action", "mnuEditUndo", false, kNone},
    {"Redo", "Redo Last Action", "mnuEditRedo", true, kNone},
    {"InsertBlank", "Insert Blank Item", "mnuEditInsertBlank", false, kNone},
    {"Delete", "Delete Selected Item(s)", "mnuEditDelete", false, kNone},
    {"Find", "Find Item by Description or Address", "mnuEditFind", false, kNone},
    {"FileOrder", "Sort Items by File Order", "mnuVAIByFileOrd", false, kNone},
    {"Refresh", "Refresh Item Allocation and Status", "tbrRefresh", true, kNone},
    {"EditCV", "Edit Item Config Variables", "lvwItems_DblClick", false, SubsystemWindow::CVEditor},
    {"Operate", "Operate Item from Console", "mnuPopUpOperate", false, kNone},
    {"RouteMacroTable", "Display Route Macro Table", "mnuRouteDisplay", false, SubsystemWindow::Macros},
    {"AIUAlloc", "Auto Load AIU Allocation", "mnuFileAIUAlloc", false, SubsystemWindow::AIUAllocation},
    {"MimicAutoLoad", "Auto Load Mimic Set", "mnuFileMimicLoad", true, SubsystemWindow::Mimic},
    {"MimicUndo", "Undo Last Change to Mimic", "", false, SubsystemWindow::Mimic},
    {"MimicRedo", "Redo Last Change to Mimic", "", true, SubsystemWindow::Mimic},
    {"FindRoute", "Find Route between Selected Locations", "mnuMimicPrepFind", false, SubsystemWindow::Mimic},
    {"EditMimic", "Edit Selected Mimic Diagram", "mnuMimicPrepEdit", false, SubsystemWindow::Mimic},
    {"OneClick", "Execute Actions with Single Click", "mnuMimicPrepClick", true, SubsystemWindow::Mimic},
    {"Help", "Display Morvane Help", "mnuHelpTopics", false, kNone},
};

} // namespace

// The rows in their written order; the span is a view into the static array, so it stays valid for
// the whole run and no row is copied.
std::span<const TopMenu> topMenus() { return kTopMenus; }

// Rows come grouped by menu in the order they are written. Every separator has the name "-", so a
// name alone tells no separator apart; the eight recent-file entries start hidden and with an
// empty caption. A caption holding "&&", as in the refresh entry, shows one ampersand rather than
// marking a key.
std::span<const MenuEntry> menuEntries() { return kEntries; }

// Buttons in their written order, each naming the handler it runs. Most handlers are menu entry
// names; tbrRefresh and lvwItems_DblClick are not, and the two mimic undo and redo buttons have
// none, which entryOfButton has to deal with.
std::span<const ToolbarButton> toolbarButtons() { return kButtons; }

// Answers the name of the menu entry a toolbar button stands for, or an empty string. Worked
// cases: "Open" gives mnuFileOpen from its handler; "EditCV" gives mnuItemEditCVs though its
// handler is lvwItems_DblClick; "MimicUndo" has an empty handler, fails the mnu test and gives an
// empty string; a key no button has, or one written in other case such as "open", also gives an
// empty string, since the comparison is case-sensitive.
QString entryOfButton(const QString &key)
{
    // Two buttons run handlers of their own names for the entries they stand for.
    if (key == QLatin1String("EditCV"))
        return QStringLiteral("mnuItemEditCVs");
    // Without this branch the loop below would find Refresh's handler tbrRefresh, which fails the
    // mnu test, and answer nothing; here it answers mnuViewRefresh, a Check entry.
    if (key == QLatin1String("Refresh"))
        return QStringLiteral("mnuViewRefresh");
    // Keys are distinct in the table, so the first match is the only one and the loop returns at
    // once. A handler counts only when it begins with "mnu", which every entry name in kEntries
    // other than the separators does and no other handler text in kButtons does.
    for (const ToolbarButton &b : kButtons)
        if (key == QLatin1String(b.key))
            return QLatin1String(b.handler).startsWith(QLatin1String("mnu")) ? QString::fromLatin1(b.handler)
                                                                            : QString();
    // Reached only for a key that no button has.
    return QString();
}

// Lists, in table order, the name of every menu entry tied to `window`, then every button tied to
// it as "button:" followed by its key. For SubsystemWindow::Print this gives mnuFilePrintSetup,
// mnuFilePrintPreview, mnuFilePrint and button:Print. Passing kNone matches every row without a
// window, separators included, so "-" then appears once per separator. A window that no row
// carries gives an empty list.
QStringList entriesOf(SubsystemWindow window)
{
    QStringList entries;
    for (const MenuEntry &e : kEntries)
        if (e.window == window)
            entries << QLatin1String(e.name);
    // The prefix sets button keys apart from entry names, which all begin with mnu or are "-", so
    // the two kinds can be told apart within one list.
    for (const ToolbarButton &b : kButtons)
        if (b.window == window)
            entries << QStringLiteral("button:") + QLatin1String(b.key);
    // The list is built afresh on each call and keeps repeated names as they occur.
    return entries;
}

} // namespace MainMenuTable
