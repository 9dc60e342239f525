// The route macro window ("Route Macros - Review, Edit and Run"): the grid of all 256 macros shown a set of 64
// at a time, the floating entry editor, copy, paste, clear, Go To Linked and Run, the transfers of a set with
// the command station, and the route-list and macro-backup files. The table lives in MacroState; the window
// shows it and is the only writer besides the loaders it runs. Transfers are handed to the link; the engines
// report their end back through the TransferView calls.
#pragma once

#include "core/PendingWrites.h"
#include "core/PollGate.h"
#include "link/ConnectionWatch.h"
#include "ncedata/MacroState.h"
#include "platform/MessageService.h"
#include "transfer/TransferView.h"

#include <QWidget>

#include <bitset>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class LinkController;
class MacroRunTurnouts;
class MessageService;
struct MacroRunCommand;
class MorvaneState;
class Settings;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class frmNCEMacroSetup : public QWidget, public TransferView
{
    Q_OBJECT
public:
    // Item data of a macro's description cell: the macro is framed as the one selected for a run or an edit.
    static constexpr int FramedRole = Qt::UserRole + 1;

    struct Services {
        std::function<void()> emergencyStop;                   // the Pause key
        std::function<void()> showMainWindow;                  // Close gives the focus back
        std::function<void(const QString &)> showTransferWait; // the transfer wait window; empty caption: gone
    };

    frmNCEMacroSetup(MacroState &macros, MorvaneState &state, LinkController &link, Settings &settings,
                     MessageService &messages, Services services, QWidget *parent = nullptr);
    ~frmNCEMacroSetup() override;

    // The window's first display, a moment after it was loaded, so that it is drawn before the grid fills.
    void LoadTimer_Timer();

    void DisplayBlankTable();
    void DisplayMacroData();
    void HighlightSelectedMacro();
    void optMacSet_Click(int index);

    void cmdLoadFile_Click();
    void cmdSaveFile_Click();
    void cmdRetrieveSet_Click();
    void cmdUpdateSet_Click();
    void cmdCopySelMac_Click();
    void cmdPasteSelMac_Click();
    void cmdClearMacro_Click();
    void cmdRunSelMac_Click();
    void cmdGotoLink_Click();
    void cmdMacroQuit_Click();
    void cmdAcceptEdit_Click();
    void cmdQuitEdit_Click();
    void CompleteRestore();

    // Shows macros first..first+count-1 that a saved route wrote: their sets marked edited, the first selected.
    void showSavedRoute(int first, int count);

    // Loads a file without asking for it; the tutorial's entry (only the demonstration route list).
    void TutorialLoadFile(const QString &path);
    // Loads the file (the Load File button after its dialog). False: refused or failed, the table untouched.
    bool loadPath(const QString &path, bool tutorial = false);

    // Selection as the mouse makes it: a plain press on a cell, a Ctrl press, a Shift press.
    void pressCell(int macro, int entry, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    std::vector<int> selectedMacros() const;
    bool editorOpen() const;

    // The turnout services a run goes through (the mimic panel); without them a run only queues its commands.
    void setTurnouts(MacroRunTurnouts *turnouts) { m_turnouts = turnouts; }

    // The link tick sends a command of a run: its cell is marked while it goes.
    void markRunCell(int row, int column, bool marked);

    bool transferRunning() const { return m_transfer != Transfer::None; }

    bool bSystemClose = false;
    QString sCurrRouteList;
    int iLoadBegin = 0, iLoadEnd = 255;

    // Controls by their names.
    QTableWidget *fxgMacros() const { return m_grid; }
    QPushButton *button(const QString &name) const;
    QLabel *lblLoaded(int set) const { return m_loaded[set]; }
    QLabel *lblMacrAddr() const { return m_macrAddr; }
    QLabel *lblMacrAcsy() const { return m_macrAcsy; }
    QRadioButton *optMacSet(int set) const { return m_sets[set]; }
    QLineEdit *txtSetAddr() const { return m_setAddr; }
    QLineEdit *txtMacrDesc() const { return m_desc; }
    QRadioButton *optEntry(int i) const { return m_kind[i]; }
    QRadioButton *optAcsyDir(int i) const { return m_dir[i]; }
    QComboBox *icbDescColour() const { return m_colour; }

    // TransferView: what the engines report of the transfers this window started.
    void macroRestoreComplete(bool ok) override;
    void macrosRetrieved(int first, int count, int bytesPerMacro, const QString &rawHex) override;
    void macroRetrieveFailed() override;

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum class Transfer { None, Retrieve, Update };

    void build();
    void buildEditor();
    // Column widths from the grid's font: every entry, the macro number and a long description fit.
    void sizeColumns();
    int cellMargin() const;
    Msg::Answer msg(const QString &text, Msg::Style style, const QString &title);
    bool memoryGate() const;
    void applyTransferRule();
    void enableAfterTransfer();
    void setCommandsEnabled(bool on);
    // The set's state beside its choice; a transfer's or a file's result is also said (`said`).
    void setStatus(int set, const QString &caption, bool said = false);
    void markEdited(int macro);
    void setTopRow(int row);
    int topRow() const;
    void fillEditorFromCell(int macro, int entry);
    void openEditor(int macro, int entry);
    void endMacroEntryEdit();
    void moveEditorTo(int macro, int entry);
    void setBoldCell(int macro, int entry);
    void clearSelectionMarks();
    void paintSelection(int macro, bool selected);
    void redrawAfterChange();
    void homeEnd(int entry);
    bool handleKey(QKeyEvent *event);
    bool gridKey(QKeyEvent *event);
    void descriptionCheck();
    void addressKeyUp();
    void whenGranted(void (frmNCEMacroSetup::*granted)());
    void suspendPolls();
    void retrieveGranted();
    void updateGranted();
    // A retrieve or update may start: the station is connected and free and no transfer of the window runs; the
    // user is told when the station is not there or not free.
    bool transferMayStart();
    void transferStartFailed();
    // A transfer the link would not start: as transferStartFailed(), and the user is told why.
    void transferNotStarted();
    void giveBackPolls();
    bool demoRefused(int sets, const QString &title);
    // The sets Update Set writes: the selected one, or those of the upload range on a 16-macro station.
    int setsToUpdate() const;
    // True, with the user told, when Update Set may not write what the window holds to the station connected.
    bool updateRefused();
    void runStep(const MacroRunCommand &c, bool usb);

    MacroState &m;
    MorvaneState &ms;
    LinkController &m_link;
    Settings &m_settings;
    MessageService &m_messages;
    Services m_services;
    MacroRunTurnouts *m_turnouts = nullptr;
    // The commands of the runs started from the window, until the station has taken or lost each.
    PendingWrites m_runWrites;
    // The turnouts a station's own macro sets, shown once the command that runs it is queued.
    std::vector<std::pair<int, QChar>> m_stationShows;

    QTableWidget *m_grid = nullptr;
    QGroupBox *m_setFrame = nullptr;
    QGroupBox *m_cmdFrame = nullptr;
    QRadioButton *m_sets[4] = {};
    QLabel *m_loaded[4] = {};
    QLabel *m_macrAddr = nullptr;
    QLabel *m_macrAcsy = nullptr;
    QLabel *m_logo = nullptr;
    QFrame *m_editor = nullptr;
    QRadioButton *m_kind[2] = {};
    QRadioButton *m_dir[2] = {};
    QLineEdit *m_setAddr = nullptr;
    QLineEdit *m_desc = nullptr;
    QComboBox *m_colour = nullptr;

    bool m_init = true;
    bool m_firstShown = false;
    bool m_firstDisplayDone = false;
    int m_boldMacro = 0, m_boldEntry = 1;
    int m_anchorMacro = 0;
    int m_entryKind = 0; // 0 accessory, 1 link
    bool m_autoAdvance = false;
    bool m_entryError = false;
    bool m_descFocus = false;
    std::bitset<MacroState::Macros> m_selected;

    struct CopyRecord {
        MacroState::Record bytes{};
        QString description, colour;
    };
    std::vector<CopyRecord> m_copyBuffer;
    bool m_copyReady = false;

    Transfer m_transfer = Transfer::None;
    int m_transferSet = 0;
    int m_uploadFirst = 0;
    bool m_restoreOk = false;
    PollGate::Hold m_linkHold; // from the grant until a transfer carries it or the window gives it back
    ConnectionWatch m_updateAskedOn; // the connection Update Set was asked on
};
