// Attaches the route macros to the program: the macro table's state, the route macro window (made on first
// use, then hidden and shown), the Route menu, Edit > Edit / Run Macros, the toolbar button, the NCE menu's
// Macro Backup and Macro Restore, the link tick's marks of a running macro, and the exit path's question.
#pragma once

#include "core/PollGate.h"
#include "link/ConnectionWatch.h"
#include "ncedata/MacroState.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class LinkAttach;
class LinkController;
class MorvaneState;
class Settings;
class MainWindowHost;
class MacroRunTurnouts;
class frmNCEMacroSetup;

class MacroMenus : public QObject
{
    Q_OBJECT
public:
    MacroMenus(MainWindowHost &window, MorvaneState &state, LinkAttach &link, Settings &settings,
               QObject *parent = nullptr);
    ~MacroMenus() override;

    MacroState &macros() { return m_macros; }
    // The window, made and shown as the Route menu shows it.
    frmNCEMacroSetup &showWindow();
    frmNCEMacroSetup *window() const;
    // The turnout services the window's runs go through; null: none (a run only queues its commands).
    void setTurnouts(MacroRunTurnouts *turnouts);

    void mnuRouteDisplay_Click();
    void mnuRouteLoadNew_Click();
    void mnuRouteLoadFile_Click();
    void mnuRouteLoadCmnd_Click();
    void mnuNCEMacrBack_Click();
    void mnuNCEMacrRest_Click();

    // The tutorial's blank macro set: as Route > New Macro Sets, but with the window owned by no other. Macros
    // changed and not saved are offered for saving first; false when they stay (the table is then untouched).
    bool TutorialRouteNew();
    // Before the tutorial loads its route list over the table: true when nothing unsaved would be lost.
    bool TutorialOfferSave();

private:
    void showEntries();
    frmNCEMacroSetup &ensureWindow();
    bool nceBusy();
    // A transfer, a scan or a rescan waiting: says the station is not free.
    bool busyOrSay();
    void whenGranted(std::function<void()> next);
    void startBackup();
    void chooseRestore();
    // After the question or the file dialog: false, with the user told and everything given back, when the
    // connection the restore was chosen on is gone.
    bool sameConnection();
    void release();
    // A transfer the link would not start: what it took goes back and the user is told why.
    void notStarted();
    void watchEnd();

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    LinkAttach &m_linkAttach;
    LinkController &m_link;
    Settings &m_settings;
    MacroState m_macros;
    MacroRunTurnouts *m_turnouts = nullptr;
    QPointer<frmNCEMacroSetup> m_form;
    bool m_nceRunning = false;
    QTimer m_endWatch;
    PollGate::Hold m_linkHold; // from the link's grant until a transfer carries it or the entry ends
    ConnectionWatch m_connection; // the connection a restore was chosen on
};
