// Painting the window from the working copy: every page, the grid shown, and the page router.

#include "cveditor/frmConfigVars.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/CvEditorRules.h"
#include "cveditor/FeaturePages.h"
#include "cveditor/VerifyRun.h"
#include "cveditor/frmVerifyPanel.h"
#include "cveditor/frmConfigVarsUi.h"
#include "platform/MessageService.h"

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

// Repaints every control from m_s.EditItem with the controls' handlers blocked, then reapplies the
// rules and redraws the grid.
void frmConfigVars::DisplayItemCfig()
{
    // A QSI item stored without index pages gets them here, its indexed CVs moved off the main page.
    if (!m_s.isAccessory() && !m_s.isConsist() && m_s.relocateQsiCVs())
        m_s.grids.fill(m_s.EditItem, m_cat, m_host.allIndexCVs(), m_host.showAcsyCVs());
    m_s.normaliseDecoderKind();
    const clsItem &e = m_s.EditItem;
    // Nothing painted here may run a control's handler.
    const QSignalBlocker b1(m_cboDecManuf), b2(m_optIndexPg), b3(m_optSelViewCV), b4(m_types), b5(m_chkAddIndxPgs),
        b6(m_chkShowAll);
    m_txtItemDesc->setText(e.Description());
    m_txtManufVer->setText(d3(e.MainCV(6)));
    m_txtManufID->setText(d3(e.MainCV(7)));
    const QChar active = e.heldMark();
    if (active == u'A' || active == u'C') {
        // The controller number picks the label: below 16 shows HHC c−7, up to 32 shows Consl
        // c−16, and above that N'Cab c−32, each zero-padded to two digits. So 9 gives "HHC 02" and
        // 20 gives "Consl 04".
        const int c = e.Controller();
        m_lblActive->setText(c < 16    ? QStringLiteral("Active  -  HHC %1").arg(c - 7, 2, 10, QLatin1Char('0'))
                             : c <= 32 ? QStringLiteral("Active - Consl %1").arg(c - 16, 2, 10, QLatin1Char('0'))
                                       : QStringLiteral("Active - N'Cab %1").arg(c - 32, 2, 10, QLatin1Char('0')));
    } else {
        m_lblActive->setText(QStringLiteral(" Not Allocated"));
    }

    const QString type = e.ItemType();
    const bool acc = m_s.isAccessory(), cnst = m_s.isConsist();
    if (acc) {
        // Bit 0x40 of MainCV(28) picks the output-address caption over the decoder-address one,
        // and the loco address fields show bars.
        m_lblPrimAddr->setText(e.MainCV(28) & 0x40 ? QStringLiteral("Acc'y Output Addr")
                                                   : QStringLiteral("Acc'y Decoder Addr"));
        m_txtPrimAddr->setText(d4(m_s.accessoryAddress()));
        m_txtExtdAddr->setText(QStringLiteral("===="));
        m_txtCnstAddr->setText(QStringLiteral("==="));
    } else {
        m_lblPrimAddr->setText(QStringLiteral("Primary Address"));
        m_txtPrimAddr->setText(cnst ? QStringLiteral("===") : d3(e.MainCV(0)));
        const int ext = m_s.extendedAddress();
        // Extended addresses of 10000 or more are shown as bars instead of four digits.
        m_txtExtdAddr->setText(cnst || ext >= 10000 ? QStringLiteral("====") : d4(ext));
        const int c19 = e.MainCV(18);
        // A nonzero MainCV(18) shows its low seven bits, then R when bit 7 is set and F otherwise;
        // 0x85 gives "005     R".
        m_txtCnstAddr->setText(c19 ? d3(c19 & 0x7F) + (c19 & 0x80 ? QStringLiteral("     R") : QStringLiteral("     F"))
                                   : QStringLiteral("000"));
    }
    if (cnst) {
        // A consist shows its own address in this field, overriding the value set above.
        m_txtCnstAddr->setText(d3(m_s.consistAddress()));
        const QString status = m_host.consistStatus();
        const int a = m_s.consistAddress();
        // The status letter is taken only when none is held: it comes from the host's status
        // string at the consist address, or is "N" when the address lies past the string's end.
        if (m_s.sCnAddrStatus.isEmpty())
            m_s.sCnAddrStatus = a < status.size() ? QString(status.at(a)) : QStringLiteral("N");
    }
    m_txtUserID[0]->setText(cnst ? QStringLiteral("===") : d3(e.MainCV(104)));
    m_txtUserID[1]->setText(cnst ? QStringLiteral("===") : d3(e.MainCV(105)));
    // A consist has no decoder of its own to name a maker.
    if (cnst) {
        m_txtManufVer->setText(QStringLiteral("==="));
        m_txtManufID->setText(QStringLiteral("==="));
    }
    m_txtManufVer->setEnabled(!cnst);
    m_txtManufID->setEnabled(!cnst);

    paintConfigPage();

    // Loco is tested before consist and accessory, so the radio ids are 0 loco, 1 consist, 2
    // accessory, 3 multiple and 4 anything else.
    const int typeId = type == clsItem::TypeLoco ? 0 : cnst ? 1 : acc ? 2 : type == clsItem::TypeMultiple ? 3 : 4;
    m_types->button(typeId)->setChecked(true);

    // Pages tab.
    const QChar p = m_s.profile();
    int makerIndex = 0;
    // The last maker with the item's profile wins; with no match, the first entry is shown.
    for (int i = 0; i < int(std::size(kMakers)); ++i)
        if (p == QLatin1Char(kMakers[i].profile))
            makerIndex = i;
    m_cboDecManuf->setCurrentIndex(makerIndex);
    m_cboDecManuf->setEnabled(!acc);
    m_chkAddIndxPgs->setChecked(e.IndexPages() > 0);
    // Only profile '0' offers the index-page box, and never for an accessory. The show-all box is
    // visible only for profiles '1' and '6'.
    m_chkAddIndxPgs->setEnabled(p == u'0' && !acc);
    m_chkShowAll->setVisible(p == u'1' || p == u'6');
    m_chkShowAll->setChecked(m_host.allIndexCVs());

    // An accessory paints its accessory pages and names, plus the light page for profile 'L'. A
    // consist paints its member list, and any other item paints the feature pages.
    if (acc)
        paintAccessoryPages();
    if (acc && p == u'L')
        m_features->paintLightIt();
    if (acc)
        m_features->paintNames();
    if (cnst)
        fillConsistList();
    if (!acc && !cnst)
        m_features->paint();
    // After the pages: a page's display may itself change the item (a QSDD's decoder address).
    paintEditMarks();
    applyRules();
    showGrid();
}

void frmConfigVars::paintEditMarks()
{
    const clsItem &e = m_s.EditItem;
    // Each lamp is enabled and tinted only while its flag is set; a cleared flag restores the
    // default style.
    m_lampEdited->setEnabled(e.isEdited());
    m_lampNotProg->setEnabled(e.isNotProgrammed());
    m_lampEdited->setStyleSheet(e.isEdited() ? QStringLiteral("background:#ffcc66") : QString());
    m_lampNotProg->setStyleSheet(e.isNotProgrammed() ? QStringLiteral("background:#ff9999") : QString());
}

void frmConfigVars::applyRules()
{
    // Gathers item, host, clipboard and window state into one State, so that CvEditorRules::decide
    // alone chooses what is offered.
    CvEditorRules::State st;
    const clsItem &e = m_s.EditItem;
    st.itemType = e.ItemType();
    st.profile = e.profile();
    st.progMain = e.HiddenCV(112) != 0;
    st.showAcsyCVs = m_host.showAcsyCVs();
    st.madeAccessory = m_madeAccessory;
    st.cvsChanged = m_s.bCVsChanged;
    st.progTrack = m_host.progTrack() != nullptr;
    st.readBack = verifyAvailable();
    const CvClipboard &clip = m_host.clipboard();
    st.clipMain = clip.bCVsCopied;
    st.clipIndexed = clip.bIndxCVsCopied;
    st.nmraIndex = e.IndexPages() > 0;
    // The item counts as having consist members if any of its six slots is occupied.
    for (int k = 0; k < 6; ++k)
        st.consistMembers = st.consistMembers || ConsistCommands::slot(e, k).occupied();
    st.tab = m_tabs->currentIndex();
    st.valueEditor = valueEditorOpen();
    st.runOpen = m_runOpen;
    const CvEditorRules::Result r = CvEditorRules::decide(st);

    // Tabs that stay or become available first, so that the tab shown never moves while it stays offered.
    for (int pass = 0; pass < 2; ++pass)
        for (int t = 0; t < CvEditorRules::TabCount; ++t) {
            const CvEditorRules::Tab &tab = r.tabs[size_t(t)];
            // Pass 0 applies the tabs that end up both visible and enabled; pass 1 applies the
            // rest.
            if ((tab.visible && tab.enabled) != (pass == 0))
                continue;
            m_tabs->setTabText(t, tab.caption);
            // Visibility and enabling are set only when they differ from what the tab already has.
            if (m_tabs->isTabVisible(t) != tab.visible)
                m_tabs->setTabVisible(t, tab.visible);
            if (m_tabs->isTabEnabled(t) != tab.enabled)
                m_tabs->setTabEnabled(t, tab.enabled);
        }
    m_tabs->tabBar()->setEnabled(r.tabBar);
    m_cmdProgram->setEnabled(r.program);
    m_cmdVerify->setEnabled(r.verify);
    m_cmdCopyAllCV->setEnabled(r.copyAll);
    m_cmdPasteMnCV->setEnabled(r.pasteMain);
    m_cmdPasteExCV->setEnabled(r.pasteExtended);
    m_cmdPasteIxCV->setEnabled(r.pasteIndexed);
    m_cmdUpdate->setEnabled(r.update);
    m_cmdQuitCV->setEnabled(r.close);
    m_grid->setEnabled(r.grid);
    m_txtItemDesc->setEnabled(r.description);
    m_lblPrimAddr->setEnabled(r.primaryAddress);
    m_txtPrimAddr->setEnabled(r.primaryAddress);
    m_txtExtdAddr->setEnabled(r.extendedAddress);
    for (QLineEdit *u : m_txtUserID)
        u->setEnabled(r.userIds);
    m_txtCnstAddr->setEnabled(r.consistAddress);
    m_txtCnstAddr->setReadOnly(r.consistAddressLocked);
    for (int i = 0; i < 5; ++i)
        m_types->button(i)->setEnabled(r.types[size_t(i)]);
    {
        // The box is blocked so that setting it here does not run its own handler. It shows ticked
        // when the rules say so, or when it is offered and hidden CV 123 is nonzero.
        const QSignalBlocker b(m_chkManAcsy);
        m_chkManAcsy->setChecked(r.manualTicked || (r.manualBox && e.HiddenCV(123) != 0));
    }
    m_chkManAcsy->setEnabled(r.manualBox);
}

void frmConfigVars::showGrid()
{
    const bool acsy = m_host.showAcsyCVs();
    // Updates are held off while the header, the fixed corner cell and all 128 cells are
    // rewritten; the Program button is recoloured afterwards.
    m_grid->setUpdatesEnabled(false);
    auto *h = m_grid->item(1, 1);
    h->setText(CvGrids::header(m_currGrid, m_s.profile(), acsy));
    h->setBackground(bgr(CvGrids::Fixed));
    h->setForeground(Qt::white);
    h->setData(Qt::AccessibleTextRole, QStringLiteral("Block ") + h->text());
    // Cell (10,13) holds no CV and is painted as a fixed blank.
    auto *last = m_grid->item(10, 13);
    last->setText(QStringLiteral("  "));
    last->setBackground(bgr(CvGrids::Fixed));
    last->setData(Qt::AccessibleTextRole, QStringLiteral("No CV"));
    for (int k = 1; k <= 128; ++k)
        paintCell(k);
    m_grid->setUpdatesEnabled(true);
    programColour();
}

void frmConfigVars::paintCell(int k)
{
    auto *it = m_grid->item(CvGrids::row(k), CvGrids::column(k));
    const quint32 c = m_s.grids.colour(m_currGrid, k);
    const quint8 value = CvGrids::value(m_s.EditItem, m_currGrid, k, m_host.showAcsyCVs());
    it->setText(d3(value));
    it->setBackground(bgr(c));
    // Text on a greyed cell is greyed too, and every other cell uses the fixed colour, unless a
    // failed write turns it red below.
    it->setForeground(bgr(c == CvGrids::Greyed ? CvGrids::Greyed : CvGrids::Fixed));
    QFont f = it->font();
    // Bold marks the cell being edited, and only while the value editor is open.
    f.setBold(valueEditorOpen() && k == m_currK);
    // A cell whose read or write failed is struck through; a failed write is also shown red.
    const bool writeFailed = cellFailed && cellFailed(m_currGrid, k);
    // An unset cellFailed counts as no failed write. A cell can still be struck through by the
    // verify run alone.
    f.setStrikeOut(writeFailed || (m_verifyRun && m_verifyRun->struck(m_currGrid, k)));
    if (writeFailed)
        it->setForeground(Qt::red);
    it->setFont(f);
    // Read out as the CV it holds, as its tooltip names it, with the marks its colours show.
    it->setData(Qt::AccessibleTextRole,
                CvGrids::spokenCell(CvGrids::tipText(m_cat, m_currDescList, m_currGrid, k, m_s.bNMRAIndex()), value, c,
                                    f.strikeOut()));
}

void frmConfigVars::showRunGrid(int grid)
{
    // Switches the grid shown without touching m_viewBlock or the page options, so the next
    // SetDecoderView brings back the chosen view.
    m_currGrid = grid;
    showGrid();
}

void frmConfigVars::programColour()
{
    // The argument is 2·IndexPages+3: with four index pages that is 11, the Hi grid of Indexed 4
    // in SetDecoderView's numbering, and with none it is 3, the extended Hi grid. The button is
    // tinted unless the summary colour is Normal.
    const CvGrids::Flags f = m_s.grids.summary(2 * m_s.EditItem.IndexPages() + 3);
    const quint32 c = CvGrids::colourOf(f);
    m_cmdProgram->setStyleSheet(c == CvGrids::Normal ? QString() : QStringLiteral("background:%1").arg(bgr(c).name()));
}

// The page F1 opens: by tab, and on the first tab by the item's type; an accessory's feature pages by its profile.
int frmConfigVars::helpTopicFor(int tab) const
{
    using namespace HelpTopic;
    const QString type = m_s.EditItem.ItemType();
    // On the first tab the type decides, checked in order: consist, then accessory, then an empty
    // item, and otherwise the identity page.
    if (tab == 0)
        return type == clsItem::TypeConsist ? CvConsist
               : m_s.isAccessory()          ? CvAccessory
               : type == clsItem::TypeNone  ? CvBlankItem
                                            : CvIdentity;
    // On every other tab, a manual ('M') or light ('L') accessory gets its own topic.
    if (m_s.isAccessory() && m_s.profile() == u'M')
        return CvManualAccessory;
    if (m_s.isAccessory() && m_s.profile() == u'L')
        return CvLightIt;
    // Entry 0 is never read, since only tabs 1 to 5 index the table; any other tab falls back to
    // the identity topic.
    static constexpr int byTab[] = {CvIdentity, CvConfig, CvSpeed, CvFunctions, CvPages, CvSusi};
    return tab >= 1 && tab <= 5 ? byTab[tab] : CvIdentity;
}

void frmConfigVars::pageRouter(int tab)
{
    // Each switch sets the F1 topic, closes the value editor and re-evaluates the rules, since the
    // current tab is part of their state.
    HelpKeyFilter::setHelpContext(this, helpTopicFor(tab));
    closeValueEditor();
    m_features->pageChanged();
    applyRules();
    const bool pages = tab == 4 && !m_s.isConsist();
    if (tab >= 1) {
        // The stacks are indexed from tab 1, so tab 1 uses stack 0.
        QStackedWidget *stack = m_consistStack[tab - 1];
        if (m_s.isConsist()) {
            // There is a single consist page, and it is moved into the stack of the tab being
            // shown, since a widget has only one parent.
            if (m_consistPage->parentWidget() != stack)
                stack->addWidget(m_consistPage);
            stack->setCurrentWidget(m_consistPage);
        } else if (tab == 3 && m_s.isAccessory()) {
            stack->setCurrentWidget(m_features->namesPage());
            m_features->namesTabShown();
        } else if (tab == 5 && m_s.isAccessory()) {
            stack->setCurrentWidget(m_acsyHiddenPage);
        } else {
            stack->setCurrentIndex(0);
            showAccessoryPage(tab);
        }
    }
    // The description tabs show only on the Pages tab of a non-consist item.
    findChild<QWidget *>(QStringLiteral("descriptionTabs"))->setVisible(pages);
    if (tab == 5 && !m_s.isConsist() && !m_s.isAccessory()) {
        // Tab 5 of a decoder shows the SUSI grid with the feature pages' own description list.
        m_currGrid = CvGrids::SusiGrid;
        m_currDescList = m_features->susiDescList();
        m_currK = 1;
        showGrid();
    } else if (tab == 5 && m_s.isAccessory() && m_host.showAcsyCVs()) {
        // The hidden accessory CVs are shown in grid 12's place.
        m_currGrid = CvGrids::SusiGrid;
        m_currK = 1;
        showGrid();
    } else if (pages) {
        // The Pages tab restores the last chosen page and block instead of returning to the base
        // page.
        SetDecoderView(m_viewBlock);
        SetCVDescTabs();
    } else {
        // Other tabs show a base grid: grid 1 for profile 'L', grid 0 otherwise. An accessory then
        // swaps in its initial description list.
        m_currGrid = m_s.profile() == u'L' ? 1 : 0;
        m_currDescList = m_s.descListFor(m_currGrid, true);
        if (m_s.isAccessory())
            m_currDescList = m_s.initialDescList();
        m_currK = 1;
        showGrid();
    }
    // 6555 twips wide, 11580 on the Pages tab (15 twips a pixel); wider only where the page shown needs more at
    // the user's font: the pages not shown ask for no width of their own.
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->widget(i)->setSizePolicy(i == tab ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                         QSizePolicy::Preferred);
    // adjustSize runs first so the new size policies take effect. The width is then 11580/15 = 772
    // or 6555/15 = 437 pixels, or the minimum size hint if that is wider.
    adjustSize();
    const int wanted = (pages ? 11580 : 6555) / 15;
    resize(std::max(wanted, minimumSizeHint().width()), height());
}

void frmConfigVars::SelectTabCfigVars(int tab) { m_tabs->setCurrentIndex(tab); }
