// The one exit path of the operator's program: warn and confirm, stop the link and the timers, let the command
// server go, offer to save everything that changed in a fixed order, store the settings, give back the instance
// slot and end. The parts that belong to other windows are reached through hooks; a hook left empty is skipped.
// A save that is cancelled or fails never loses the work: the same question is asked again until the user saves
// or declines.
#pragma once

#include <QString>
#include <functional>

class MessageService;
class MorvaneState;
class WindowRegistry;

class Shutdown
{
public:
    struct Hooks {
        std::function<void()> shutDownBegins; // the link's waits give up from here on
        std::function<bool()> isMinimised;
        std::function<void()> restoreNormal;
        std::function<void(bool)> setBusyPointer;
        std::function<void()> closeAllHelp;
        std::function<void()> stopLinkTimer;                      // also ends a deferred emergency-stop report
        std::function<void(const QString &prefix)> unloadWindows; // every window whose tag begins with prefix
        std::function<void()> closeAlert;
        std::function<void()> stopAllEvents;  // the server serves nothing more
        std::function<void()> showLinkClosed; // status bar panels 4 and 6
        std::function<void()> releaseServer;
        std::function<void()> stopOtherTimers;
        std::function<bool()> saveAIUAllocation; // answers true when saved
        std::function<bool()> macrosEdited;      // a macro set holds unsaved edits
        std::function<bool()> saveMacros;        // shows the macro window and saves; true when saved
        std::function<void()> quitMacros;
        std::function<bool()> saveMimicSet; // true when saved
        std::function<void()> releaseMimicSet;
        std::function<bool()> saveItemListAs; // File > Save As; true when written (the list is then unchanged)
        std::function<void()> closeItemList;  // File > Close without asking
        std::function<void()> closeStatusLog;
        std::function<void()> saveWindowSettings; // window state, geometry, list view, column widths
        std::function<void()> saveMRUList;
        std::function<void()> saveCommandNone;    // Main/Command = "None"
        std::function<void()> unloadOtherWindows; // every window but the main one
        std::function<void()> releaseTables;
        std::function<void()> releaseInstance; // instance bookkeeping and the slot
        std::function<void()> endProcess;
    };

    Shutdown(MorvaneState &state, WindowRegistry &windows, MessageService &messages, Hooks hooks);

    // File > Exit. Answers false when the user cancelled at one of the first two questions (nothing changed);
    // otherwise runs to the end and answers true after asking the process to end.
    bool mnuFileExit_Click();

private:
    // Asks `question` until the user declines or `save` succeeds.
    void offerSave(const QString &message, const QString &title, const std::function<bool()> &save,
                   const std::function<void()> &onDeclined = {});
    static void run(const std::function<void()> &f)
    {
        if (f)
            f();
    }

    MorvaneState &m_state;
    WindowRegistry &m_windows;
    MessageService &m_messages;
    Hooks m_hooks;
};
