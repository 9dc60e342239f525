// The CV editor window: its layout, the clipboard buttons, Update Item and closing.

#include "cveditor/frmConfigVars.h"
#include "cveditor/frmConfigVarsAccessory.h"
#include "cveditor/frmProgramCVs.h"

#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/FeaturePages.h"
#include "cveditor/VerifyRun.h"
#include "cveditor/frmVerifyPanel.h"
#include "platform/Settings.h"
#include "cveditor/frmConfigVarsUi.h"
#include "platform/DesignLayout.h"
#include "platform/MessageService.h"
#include "platform/OpenMessages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

using namespace cvui;

// Builds the whole window, then loads the session. The item's working copy is moved into m_s, so
// every page and the grid read this window's own copy and never the host's list until Update Item
// commits it. The window flags leave out the close box, which is why keyPressEvent and closeEvent
// send every close through the editor's own prompts.
frmConfigVars::frmConfigVars(CvEditorHost &host, const CvCatalogue &catalogue, CvEditSession session, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      m_host(host), m_cat(catalogue), m_s(std::move(session)), m_acsy(std::make_unique<AccessoryWidgets>())
{
    setObjectName(QStringLiteral("frmConfigVars"));
    setWindowTitle(QStringLiteral("Item Configuration Variables"));
    // With WA_DeleteOnClose the window frees itself after an accepted close; closeEvent turns this
    // off while a message box is still open.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *top = new QVBoxLayout(this);
    auto *status = new QHBoxLayout;
    m_lblActive = new QLabel(this);
    m_lampEdited = new QLabel(QStringLiteral("Edited"), this);
    m_lampEdited->setObjectName(QStringLiteral("imgEdited"));
    m_lampNotProg = new QLabel(QStringLiteral("Not Prog'd"), this);
    m_lampNotProg->setObjectName(QStringLiteral("imgNotProg"));
    status->addWidget(m_lblActive);
    status->addStretch();
    status->addWidget(m_lampEdited);
    status->addWidget(m_lampNotProg);
    top->addLayout(status);

    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("sstCfigVars"));
    m_tabs->setAccessibleName(QStringLiteral("Item Pages"));
    m_features = new FeaturePages(*this);
    m_tabs->addTab(buildIdentityPage(), QStringLiteral("Identity"));
    // Tabs 1 to 5 each sit in a QStackedWidget kept at m_consistStack[tab - 1], so a tab's content
    // can be swapped for another page without changing the tab: index 0 is Config, 1 Speed, 2
    // Funct'n, 3 Pages and 4 SUSI.
    auto wrap = [this](QWidget *page, int i) {
        auto *stack = new QStackedWidget(this);
        stack->addWidget(page);
        m_consistStack[i] = stack;
        return stack;
    };
    m_tabs->addTab(wrap(buildConfigPage(), 0), QStringLiteral("Config"));
    m_tabs->addTab(wrap(m_features->speedPage(), 1), QStringLiteral("Speed"));
    m_tabs->addTab(wrap(m_features->functionPage(), 2), QStringLiteral("Funct'n"));
    // The Funct'n tab's stack also holds the names page as a second page.
    m_consistStack[2]->addWidget(m_features->namesPage());
    m_tabs->addTab(wrap(buildPagesPage(), 3), QStringLiteral("Pages"));
    m_tabs->addTab(wrap(m_features->susiPage(), 4), QStringLiteral("SUSI"));
    // The consist's locomotive assignment stands in for pages 1 to 5: one page, moved to the stack shown.
    m_consistPage = buildConsistPage();
    m_consistStack[0]->addWidget(m_consistPage);
    // Each accessory page joins the stack of the tab it replaces: the parameters go on Config, the
    // addresses on Speed and the hidden-CV key on SUSI. showAccessoryPage picks them by tab.
    m_acsy->paramPage = buildAccessoryParamPage();
    m_consistStack[0]->addWidget(m_acsy->paramPage);
    // An NCE accessory's addresses and a Light-It's lamps share one page: a Light-It's module address and its
    // Program As sit under its modes and effects.
    m_acsy->addrPage = buildAccessoryAddrPage();
    auto *addrLayout = static_cast<QGridLayout *>(m_acsy->addrPage->layout());
    // The Light-It page takes column 2 of the address page over rows 0 to 5. It starts hidden, and
    // showAccessoryPage shows it only for profile 'L'.
    addrLayout->addWidget(m_features->lightItPage(), 0, 2, 6, 1);
    m_features->lightItPage()->hide();
    m_consistStack[1]->addWidget(m_acsy->addrPage);
    m_acsyHiddenPage = buildAccessoryHiddenPage();
    m_consistStack[4]->addWidget(m_acsyHiddenPage);
    left->addWidget(m_tabs);

    // The grid has eleven rows by fourteen columns. Row 0 and column 0 are labels, which leaves a
    // 10 by 13 block of value cells. Cells are read-only and unselectable, and presses and moves
    // reach the window through the event filters on the grid and its viewport.
    m_grid = new QTableWidget(11, 14, this);
    m_grid->setObjectName(QStringLiteral("fxgItems"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::StrongFocus);
    // Tab and Shift+Tab leave the grid for the next control; the arrows move from cell to cell.
    m_grid->setTabKeyNavigation(false);
    m_grid->setAccessibleName(QStringLiteral("CV Values"));
    m_grid->setMouseTracking(true);
    m_grid->viewport()->setMouseTracking(true);
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 14; ++c) {
            auto *it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(r, c, it);
        }
    QFont bold = m_grid->font();
    bold.setBold(true);
    m_grid->item(0, 0)->setText(QStringLiteral("CV"));
    m_grid->item(0, 0)->setFont(bold);
    // Column c is headed "(c-1)x" and row r is headed "r-1". For example, column 3 reads "2x" and
    // row 6 reads "5".
    for (int c = 1; c <= 13; ++c) {
        m_grid->item(0, c)->setText(QStringLiteral("%1x").arg(c - 1));
        m_grid->item(0, c)->setFont(bold);
    }
    for (int r = 1; r <= 10; ++r) {
        m_grid->item(r, 0)->setText(QString::number(r - 1));
        m_grid->item(r, 0)->setFont(bold);
    }
    // The headers a screen reader reads beside a cell are the grid's own: the tens above, the units beside it.
    QStringList tens{QStringLiteral("CV")}, units{QStringLiteral("CV")};
    for (int c = 1; c <= 13; ++c)
        tens << m_grid->item(0, c)->text();
    for (int r = 1; r <= 10; ++r)
        units << m_grid->item(r, 0)->text();
    m_grid->setHorizontalHeaderLabels(tens);
    m_grid->setVerticalHeaderLabels(units);
    // Every cell as wide as a value of three digits at the user's font, and every row in sight.
    DesignLayout::fitGrid(m_grid, std::vector<int>(14, 510), 270, 0, QStringLiteral("000"));
    left->addWidget(m_grid);
    left->addWidget(m_features->speedTables());
    left->addWidget(buildValueEditor());
    middle->addLayout(left);

    auto *descr = new QVBoxLayout;
    m_sstCVDescrs = new QTabBar(this);
    m_sstCVDescrs->setObjectName(QStringLiteral("sstCVDescrs"));
    m_sstCVDescrs->setAccessibleName(QStringLiteral("CV Name Lists"));
    // The six tabs are created in this order, and the index of the chosen tab is what showNameList
    // receives.
    for (const char *t : {"Basic", "Config", "Sound", "Assign", "Lights", "Control"})
        m_sstCVDescrs->addTab(QString::fromLatin1(t));
    m_nameList = new QListWidget(this);
    m_nameList->setObjectName(QStringLiteral("lstSndCV"));
    m_nameList->setAccessibleName(QStringLiteral("CV Names"));
    descr->addWidget(m_sstCVDescrs);
    descr->addWidget(m_nameList);
    auto *descrBox = new QWidget(this);
    descrBox->setObjectName(QStringLiteral("descriptionTabs"));
    descrBox->setLayout(descr);
    descrBox->setMinimumWidth(300);
    middle->addWidget(descrBox);
    top->addLayout(middle);

    auto *buttons = new QGridLayout;
    m_cmdProgram = button("Program CVs", "cmdProgram", "Program CVs into the decoder", this);
    m_cmdVerify = button("Read/Verify CVs", "cmdVerify", "Read or verify the decoder's CVs", this);
    m_cmdCopyAllCV = button("Copy All CVs", "cmdCopyAllCV", "Copy Item Parameters & CV Values to Buffer", this);
    m_cmdPasteMnCV =
        button("Paste Main CVs", "cmdPasteMnCV", "Overwrite Item Parameters and/or CV Values from Buffer", this);
    m_cmdPasteExCV =
        button("Paste Exten'd CVs", "cmdPasteExCV", "Overwrite Item Parameters and/or CV Values from Buffer", this);
    m_cmdPasteIxCV =
        button("Paste Index'd CVs", "cmdPasteIxCV", "Overwrite Item Parameters and/or CV Values from Buffer", this);
    m_cmdUpdate = button("Update Item", "cmdUpdate", "Write Modified Parameters & CV Values to Item List", this);
    m_cmdQuitCV = button("Close", "cmdQuitCV", "Quit - Discarding All Changes", this);
    buttons->addWidget(m_cmdProgram, 0, 0);
    buttons->addWidget(m_cmdVerify, 0, 1);
    buttons->addWidget(m_cmdCopyAllCV, 0, 2);
    buttons->addWidget(m_cmdUpdate, 0, 3);
    buttons->addWidget(m_cmdPasteMnCV, 1, 0);
    buttons->addWidget(m_cmdPasteExCV, 1, 1);
    buttons->addWidget(m_cmdPasteIxCV, 1, 2);
    buttons->addWidget(m_cmdQuitCV, 1, 3);
    top->addLayout(buttons);
    top->addWidget(buildVerifyPanel());
    // Program and Read/Verify are connected before the options load. When the host has no
    // Settings, m_pvOptions keeps its defaults.
    connect(m_cmdVerify, &QPushButton::clicked, this, [this] { cmdVerify_Click(); });
    connect(m_cmdProgram, &QPushButton::clicked, this, [this] { cmdProgram_Click(); });
    if (Settings *st = m_host.settings()) {
        m_pvOptions.loadProgram(*st);
        m_pvOptions.loadVerify(*st);
    }

    connect(m_cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(m_cmdQuitCV, &QPushButton::clicked, this, [this] { cmdQuitCV_Click(); });
    connect(m_cmdCopyAllCV, &QPushButton::clicked, this, [this] { copyAll(); });
    connect(m_cmdPasteMnCV, &QPushButton::clicked, this, [this] { paste(0); });
    connect(m_cmdPasteExCV, &QPushButton::clicked, this, [this] { paste(1); });
    connect(m_cmdPasteIxCV, &QPushButton::clicked, this, [this] { paste(2); });
    // A tab change routes the stacked pages, and a description-tab change swaps the name list. A
    // name click passes m_shownNameList together with the clicked row.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int t) { pageRouter(t); });
    connect(m_sstCVDescrs, &QTabBar::currentChanged, this, [this](int t) { showNameList(t); });
    connect(m_nameList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *it) { chooseName(m_shownNameList, m_nameList->row(it)); });

    // The load step: counts, the accessory count, the first display.
    if (m_s.isAccessory()) {
        // The accessory count is raised only here, and m_accessoryCounted records that, so
        // finishClose lowers the count only when it was raised.
        m_host.accessoryEditorAdded();
        m_accessoryCounted = true;
    }
    m_currDescList = m_s.initialDescList();
    // A profile of 'L' starts on grid 1, the same grid DisplayAccsyCfig selects for a Light-It;
    // every other profile starts on grid 0.
    m_currGrid = m_s.profile() == u'L' ? 1 : 0;
    m_currK = 1;
    // The grids must be filled, and a consist's members started, before DisplayItemCfig paints,
    // since the first display reads both.
    m_s.grids.fill(m_s.EditItem, m_cat, m_host.allIndexCVs(), m_host.showAcsyCVs());
    if (m_s.isConsist())
        m_consist.start(m_s.EditItem, m_host.itemList());
    DisplayItemCfig();
    pageRouter(0);
    // The host's open count is taken last; finishClose releases this hold once.
    m_openHold = m_host.editorOpened();
}

frmConfigVars::~frmConfigVars()
{
    // A field losing the focus while the window is taken apart would repaint pages already gone.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->blockSignals(true);
    // finishClose does nothing if Update Item, Close or closeEvent has already run it.
    finishClose();
}

void frmConfigVars::copyAll()
{
    // Copies the working copy, edited or not, into the host's shared buffer. applyRules then
    // recomputes the buttons from the rule table now that the buffer has changed.
    m_host.clipboard().copyFrom(m_s.EditItem);
    applyRules();
}

void frmConfigVars::paste(int which)
{
    // which selects the part: 0 is main, 1 is extended, and any other value is indexed. When the
    // clipboard reports nothing pasted, the item is neither marked edited nor repainted.
    const CvClipboard &c = m_host.clipboard();
    const bool done = which == 0   ? c.pasteMain(m_s.EditItem)
                      : which == 1 ? c.pasteExtended(m_s.EditItem)
                                   : c.pasteIndexed(m_s.EditItem);
    if (!done)
        return;
    m_s.markEdited(true);
    DisplayItemCfig();
}

void frmConfigVars::cmdUpdate_Click()
{
    // The value editor is closed first, so an open cell edit is settled before the copy is judged
    // or committed. Pending names from the names page are applied for the same reason.
    closeValueEditor();
    if (m_features->namesOffered())
        m_features->applyPendingNames();
    // When nothing changed, the editor closes without touching the list.
    if (!m_s.bCVsChanged) {
        finishClose();
        close();
        return;
    }
    std::vector<clsItem> &list = m_host.itemList();
    // Checked before anything reaches the command station: a refused commit must not leave a consist
    // built there that the list does not hold.
    if (list.size() <= size_t(m_s.ItemIndex) || list[size_t(m_s.ItemIndex)].Deleted()) {
        ask(QStringLiteral("This item was changed in the item list after this editor opened it.\n\n"
                           "Close this editor and open the item again to edit its current data."),
            Msg::Exclamation, QStringLiteral("Update Item"));
        return;
    }
    // From here on, every exit sets the list-updating flag back to false: Abort, Discard and the
    // normal end.
    m_host.setListUpdating(true);
    bool activated = false;
    if (m_s.isConsist() && !m_s.bBlankConsist) {
        // consistCommit may ask the user. Abort returns to the editor with the list untouched,
        // Discard closes without a commit, and activated reports whether the consist goes to the
        // command station.
        const ConsistDecision d = consistCommit(activated);
        if (d == ConsistDecision::Abort) {
            m_host.setListUpdating(false);
            return;
        }
        if (d == ConsistDecision::Discard) {
            m_s.bCVsChanged = false;
            finishClose();
            close();
            m_host.setListUpdating(false);
            return;
        }
    }
    if (m_s.isConsist() && !m_s.bBlankConsist) {
        // Sums CVs 50 to 61, since MainCV takes the CV number less one. When all twelve are zero,
        // main-CV entry 62 is cleared; entry 63 is set to 1 either way.
        int sum = 0;
        for (int cv = 50; cv <= 61; ++cv)
            sum += m_s.EditItem.MainCV(cv - 1);
        if (sum == 0)
            m_s.EditItem.setMainCV(62, 0);
        m_s.EditItem.setMainCV(63, 1);
    }
    std::vector<int> released;
    // updateMembers returns the list indices of the locomotives taken out of the consist. They are
    // sent release commands only when the consist was activated.
    if (m_s.isConsist() && !m_s.bBlankConsist)
        released = m_consist.updateMembers(m_s, list, activated);
    if (m_s.isAccessory())
        m_features->completeLinks(list);
    const CvEditSession::Commit c = m_s.commit(list, activated);
    if (activated) {
        std::vector<QByteArray> releases;
        for (int i : released)
            for (const QByteArray &b : ConsistCommands::releaseMember(list[size_t(i)]))
                releases.push_back(b);
        // With nothing to release, no command is queued and the releases count as sent. Otherwise
        // waitQueueEmpty runs only if queueCommands accepted them, and both must succeed.
        const bool releasesSent = releases.empty() || (m_host.queueCommands(releases) && m_host.waitQueueEmpty());
        // The link is given back whether or not the releases were confirmed, and before the
        // warning is shown.
        m_host.giveBackLink();
        if (!releasesSent)
            ask(QStringLiteral("The commands that release the Locomotives taken out of the Consist   \r\n"
                               "were not confirmed by the NCE Command Station   \r\n\r\n"
                               "Please check the Consist in the Command Station   "),
                Msg::Exclamation, QStringLiteral("Consist Transfer"));
    }
    // The host is told the new index before committed is emitted and before the window closes.
    m_host.listCommitted(c.newIndex);
    m_host.setListUpdating(false);
    emit committed(c.newIndex);
    finishClose();
    close();
}

void frmConfigVars::UpdateItem()
{
    // commit is called without the activated flag. On failure its error is shown and the editor
    // stays open; on success the host hears of the new index before committed is emitted.
    const CvEditSession::Commit c = m_s.commit(m_host.itemList());
    if (!c.ok) {
        ask(c.error, Msg::Exclamation, QStringLiteral("Update Item"));
        return;
    }
    m_host.listCommitted(c.newIndex);
    emit committed(c.newIndex);
    finishClose();
    close();
}

void frmConfigVars::cmdQuitCV_Click()
{
    // An unchanged item closes without a question.
    if (m_s.bCVsChanged) {
        // The caption before its first "C", less the blank in front of it: "Item #2 - Addr 7029 -".
        const QString cap = windowTitle();
        const int p = cap.indexOf(u'C') + 1; // counted from 1, 0 when there is none
        // For a caption like "Item #2 - Addr 7029 - CV Edit", the C is at index 22, so p is 23 and
        // left(21) drops the blank before it. A caption with no C gives p = 0 and an empty suffix.
        const Msg::Answer answer = ask(
            QStringLiteral(
                "CV Values or Item Parameters  \r\n   have been changed \r\n\r\nUpdate Item before Closing CV Edit ?"),
            Msg::YesNoCancel | Msg::Exclamation, QStringLiteral("Confirm Action - ") + cap.left(std::max(0, p - 2)));
        // Yes hands over to Update Item, which closes the window itself or keeps it open when the
        // commit is refused. Cancel, or any answer other than No, leaves the editor open.
        if (answer == Msg::Yes) {
            cmdUpdate_Click();
            return;
        }
        if (answer != Msg::No)
            return;
    }
    // On No the edits are discarded. finishClose clears the changed flag first, so the close that
    // follows does not ask again.
    m_host.setListUpdating(true);
    finishClose();
    close();
    m_host.setListUpdating(false);
}

void frmConfigVars::keyPressEvent(QKeyEvent *event)
{
    // The window has no close box: Escape does not close it either.
    if (event->key() == Qt::Key_Escape)
        return;
    // Every other key gets QWidget's own handling.
    QWidget::keyPressEvent(event);
}

void frmConfigVars::closeEvent(QCloseEvent *event)
{
    // The Read/Verify dialog holds the editor open: it is closed with its own Finish.
    if (m_verifyPanel && m_verifyPanel->isOpen()) {
        event->ignore();
        return;
    }
    // The window manager's close (Alt+F4) asks about unsaved edits as the Close button does; the program's own
    // closes (Update Item, the exit sequence) have asked already.
    if (event->spontaneous() && !m_released && m_s.bCVsChanged) {
        event->ignore();
        // Because the call is queued, the prompt runs from the event loop after this close event
        // has been refused. Its answer then closes the window through a non-spontaneous close.
        QMetaObject::invokeMethod(this, &frmConfigVars::cmdQuitCV_Click, Qt::QueuedConnection);
        return;
    }
    // This point is reached by the program's own closes and by unchanged or already released
    // windows; finishClose does nothing when it has already run.
    finishClose();
    event->accept();
    // A handler of this window may still be inside a message's own loop: the window is freed once it has returned.
    OpenMessages &open = OpenMessages::of(this);
    // Deletion is postponed only when the window would delete itself; deleteLater then runs once
    // the last open message has gone.
    if (open.any() && testAttribute(Qt::WA_DeleteOnClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        open.whenNone([this] { deleteLater(); });
    }
}

Msg::Answer frmConfigVars::ask(const QString &text, Msg::Style style, const QString &title)
{
    // The Hold counts this message as open for the window while the host's message box runs, which
    // is what closeEvent checks.
    const OpenMessages::Hold hold(OpenMessages::of(this));
    return m_host.message(text, style, title);
}

void frmConfigVars::finishClose()
{
    // m_released makes the teardown run once, whichever of Update, Close, closeEvent or the
    // destructor gets here first.
    if (m_released)
        return;
    m_released = true;
    // Clearing the flag stops closeEvent from asking about edits again.
    m_s.bCVsChanged = false;
    // Moves any consist address this editor held to 0, which gives the hold up.
    reserveConsistAddress(m_reservedConsist, 0);
    m_openHold.release();
    // The accessory count is lowered only when it was raised at open and the item is still an
    // accessory.
    m_host.editorClosed(m_accessoryCounted && m_s.isAccessory());
}

void frmConfigVars::cmdProgram_Click()
{
    // With no programming track from the host, the button does nothing.
    if (!m_host.progTrack())
        return;
    // The Program dialog is created on first use and kept for later clicks; Program Accs'y shares
    // it.
    if (!m_progDialog)
        m_progDialog = new frmProgramCVs(*this, m_host, *m_host.progTrack());
    m_progDialog->openDialog();
}
