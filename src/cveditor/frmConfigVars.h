// The CV editor window of one item: the identity, configuration, consist and decoder pages, the CV grid
// of the block shown with its value editor, the description lists, the CV clipboard and Update Item.
// The state is the item's working copy (CvEditSession); this window shows it and forwards the edits.
#pragma once

#include "core/ConfigVarsControl.h"
#include "core/CountHold.h"
#include "cveditor/ConsistEdit.h"
#include "cveditor/CvEditSession.h"
#include "cveditor/IdentityEntry.h"
#include "cveditor/IndexPage.h"
#include "cveditor/ProgVerifyOptions.h"
#include "platform/MessageService.h"

#include <QWidget>

#include <functional>

#include <array>
#include <memory>
#include <functional>
#include <vector>

struct AccessoryWidgets;
class CvCatalogue;
class CvEditorHost;
class FeaturePages;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTableWidget;
class VerifyRun;
class frmVerifyPanel;

class frmConfigVars : public QWidget, public ConfigVarsControl
{
    Q_OBJECT
public:
    frmConfigVars(CvEditorHost &host, const CvCatalogue &catalogue, CvEditSession session, QWidget *parent = nullptr);
    ~frmConfigVars() override;

    // ConfigVarsControl
    bool bCVsChanged() const override { return m_s.bCVsChanged; }
    QString caption() const override { return windowTitle(); }
    void cmdUpdate_Click() override;
    // Commit without prompts, consist or link steps.
    void UpdateItem();
    void cmdQuitCV_Click();
    void SelectTabCfigVars(int tab);
    // The tutorial's demonstrations: description tab `tab` with entry `cv` (from 1) of its name list chosen,
    // which opens the value editor on that CV (a list above 16 only shows the first block); the value editor
    // closed as its Cancel does; the Program dialog opened and closed.
    void SelCVDescEdit(int tab, int list, int cv);
    void CancelCVVEdit();
    void ProgramShow();
    void ProgramQuit();

    // What the window shows, for the program's tests.
    const CvEditSession &session() const { return m_s; }
    int CurrGrid() const { return m_currGrid; }
    int CurrDescList() const { return m_currDescList; }
    int ViewBlock() const { return m_viewBlock; }
    QTableWidget *grid() const { return m_grid; }
    // The value editor, opened on position k of the grid shown (a right-click on the cell).
    void openValueEditor(int k);
    bool valueEditorOpen() const;
    // A name chosen in the description list shown.
    void chooseName(int list, int entry);
    void selectView(int pageOption, int half);
    void chooseMaker(int listIndex);
    // "Read/Verify CVs" and its dialog.
    void cmdVerify_Click();
    frmVerifyPanel *verifyPanel() const;

    // What a programming run reaches of the editor: the working copy, the grid it shows, the repaint after the
    // run, the failed mark of a cell, and the Program dialog itself.
    CvEditSession &editSession() { return m_s; }
    void showRunGrid(int grid);
    void repaintAfterRun() { DisplayItemCfig(); }
    std::function<bool(int grid, int k)> cellFailed;
    class frmProgramCVs *programDialog() const { return m_progDialog; }
    void cmdProgram_Click();
    // "Program Accs'y" of an accessory's address page.
    void cmdProgAccsy_Click();
    // The speed, function mapping and SUSI pages.
    FeaturePages *features() const { return m_features; }
    // Every message of the editor and its dialogs: the window is not freed while one is open, since the box runs
    // its own event loop inside the handler that asked it.
    Msg::Answer ask(const QString &text, Msg::Style style, const QString &title);

signals:
    void committed(int newIndex);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class FeaturePages;
    FeaturePages *m_features = nullptr;

    QWidget *buildIdentityPage();
    QWidget *buildConfigPage();
    QWidget *buildPagesPage();
    QWidget *buildConsistPage();
    QWidget *buildValueEditor();

    // Repaints every page from the working copy (no control's handler runs meanwhile).
    void DisplayItemCfig();
    void showGrid();
    void paintCell(int k);
    void refreshMarks();
    void SetDecoderView(int view);
    void SetCVDescTabs();
    void showNameList(int tab);
    void pageRouter(int tab);
    // Enables and shows the window's buttons, page tabs, grid and identity fields by the rule table.
    void applyRules();
    int helpTopicFor(int tab) const;
    void programColour();

    void gridPress(int k, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void gridMove(int k);
    void selectFailedCVs();
    void valueOk();
    void valueCancel();
    void closeValueEditor();
    void decEdited(const QString &text);
    void hexEdited(const QString &text);
    void bitClicked();
    // The bit boxes set to `value` by the editor itself, running no handler.
    void showBits(int value);
    void resetValueFields();

    void identityField(QLineEdit *field, identity::Field kind,
                       const std::function<identity::Entry(const QString &)> &leave);
    // Moves this editor's hold on a consist address for a consist not yet in the list (0: none).
    void reserveConsistAddress(int from, int to);
    void typeChosen(int id);
    // Config page.
    void configField(QLineEdit *field, int digits, int limit, const QString &error,
                     const std::function<void(int)> &store);
    void configBoxClicked(int group, int box);
    void paintConfigPage();
    void makerChosen(int listIndex);

    // The "Edited" and "Not Prog'd" marks, as the working copy's flags have them.
    void paintEditMarks();
    void consistSlotChosen(int slot);
    void consistAddressLeft();
    void consistAddRemove();
    void consistClear();
    void fillConsistList();
    // The consist commit's outcome: commit (activated or not), back to the editor, or close without commit.
    enum class ConsistDecision { Commit, Abort, Discard };
    ConsistDecision consistCommit(bool &activated);
    void consistEditLoco();
    bool transferConsist();

    void copyAll();
    void paste(int which);

    void finishClose();

    QWidget *buildVerifyPanel();
    bool verifyAvailable() const;
    void setVerifyEditorEnabled(bool on);
    bool startVerifyRun(bool fresh);
    Msg::Answer entryError(const QString &text, const QString &title);

    // Accessory pages.
    QWidget *buildAccessoryParamPage();
    QWidget *buildAccessoryAddrPage();
    // The key to the hidden accessory CVs shown in the grid on an accessory's "OpSet" tab.
    QWidget *buildAccessoryHiddenPage();
    void accessoryNumberField(QLineEdit *field, int digits, int limit, const QString &typingError,
                              const QString &validateError, const QString &reset,
                              const std::function<void(int)> &store);
    void paintAccessoryPages();
    void DisplayAccsyCfig();
    void showAccessoryPage(int tab);
    void numOutputsChosen(int index);
    void outputAddressEntered(int n);

    CvEditorHost &m_host;
    const CvCatalogue &m_cat;
    CvEditSession m_s;
    ConsistEdit m_consist;
    int m_currGrid = 0;
    int m_currDescList = 0;
    int m_viewBlock = 0;
    int m_currK = 1;
    int m_anchorK = 0;
    bool m_rangeDone = false;
    int m_tipK = -1;
    quint8 m_currValue = 0;
    bool m_released = false;
    bool m_accessoryCounted = false;
    CountHold m_openHold;
    class frmProgramCVs *m_progDialog = nullptr;

    QTabWidget *m_tabs = nullptr;
    QStackedWidget *m_consistStack[5] = {};
    QWidget *m_consistPage = nullptr;
    QWidget *m_acsyHiddenPage = nullptr;
    QTableWidget *m_grid = nullptr;
    QGroupBox *m_valueEditor = nullptr;
    QLabel *m_lblCVVNum = nullptr;
    QLabel *m_lblCVVDesc = nullptr;
    QLineEdit *m_txtDec = nullptr;
    QLineEdit *m_txtHex = nullptr;
    std::array<QCheckBox *, 8> m_bits{};
    QPushButton *m_cmdCVVQuit = nullptr;

    QLineEdit *m_txtItemDesc = nullptr;
    QLineEdit *m_txtPrimAddr = nullptr;
    QLineEdit *m_txtExtdAddr = nullptr;
    QLineEdit *m_txtCnstAddr = nullptr;
    std::array<QLineEdit *, 2> m_txtUserID{};
    QLineEdit *m_txtManufVer = nullptr;
    QLineEdit *m_txtManufID = nullptr;
    QLabel *m_lblPrimAddr = nullptr;
    QLabel *m_lblActive = nullptr;
    QLabel *m_lampEdited = nullptr;
    QLabel *m_lampNotProg = nullptr;
    QButtonGroup *m_types = nullptr;
    QCheckBox *m_chkManAcsy = nullptr;
    int m_reservedConsist = 0;

    QButtonGroup *m_optCfgSel = nullptr;
    QStackedWidget *m_cfgFrames = nullptr;
    std::array<std::vector<QCheckBox *>, 3> m_cfgBoxes; // CV 29, CV 27, CV 28
    QButtonGroup *m_optCfgPwr = nullptr;
    QLineEdit *m_txtEMF = nullptr;
    QLineEdit *m_txtPktTO = nullptr;
    QLineEdit *m_txtPWM = nullptr;

    QComboBox *m_cboDecManuf = nullptr;
    QCheckBox *m_chkAddIndxPgs = nullptr;
    QButtonGroup *m_optIndexPg = nullptr;
    QButtonGroup *m_optSelViewCV = nullptr;
    QCheckBox *m_chkShowAll = nullptr;
    QTabBar *m_sstCVDescrs = nullptr;
    QListWidget *m_nameList = nullptr;
    int m_shownNameList = -1;

    QListWidget *m_cboCnLocos = nullptr;
    QLineEdit *m_txtAssgnAddr = nullptr;
    QLabel *m_txtAssgnLoco = nullptr;
    QRadioButton *m_optLocoRev = nullptr;
    QPushButton *m_cmdCnAddRem = nullptr;
    QPushButton *m_cmdCnEdit = nullptr;
    QPushButton *m_cmdCnClear = nullptr;
    QRadioButton *m_optLocoFwd = nullptr;
    QCheckBox *m_chkAutoAssign = nullptr;
    int m_cnSlot = 0;

    QPushButton *m_cmdProgram = nullptr;
    QPushButton *m_cmdVerify = nullptr;
    QPushButton *m_cmdCopyAllCV = nullptr;
    QPushButton *m_cmdPasteMnCV = nullptr;
    QPushButton *m_cmdPasteExCV = nullptr;
    QPushButton *m_cmdPasteIxCV = nullptr;
    QPushButton *m_cmdUpdate = nullptr;
    QPushButton *m_cmdQuitCV = nullptr;

    indexpage::Selector m_indexSel;
    ProgVerifyOptions m_pvOptions;
    std::unique_ptr<VerifyRun> m_verifyRun;
    frmVerifyPanel *m_verifyPanel = nullptr;
    // The Read/Verify dialog holds the window while it is open.
    bool m_runOpen = false;
    // This editor turned a blank item into an accessory (the Manual box is offered).
    bool m_madeAccessory = false;
    std::unique_ptr<AccessoryWidgets> m_acsy;
};
