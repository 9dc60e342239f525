// The Pages tab: the decoder maker, its index pages, the CV page and block shown, the description lists.

#include "cveditor/frmConfigVars.h"

#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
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

QWidget *frmConfigVars::buildPagesPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    m_cboDecManuf = new QComboBox(page);
    m_cboDecManuf->setObjectName(QStringLiteral("cboDecManuf"));
    for (const Maker &m : kMakers)
        m_cboDecManuf->addItem(QString::fromLatin1(m.text));
    auto *makerLabel = new QLabel(QStringLiteral("Decoder Manufacturer"), page);
    makerLabel->setBuddy(m_cboDecManuf);
    v->addWidget(makerLabel);
    v->addWidget(m_cboDecManuf);
    connect(m_cboDecManuf, &QComboBox::activated, this, [this](int i) { makerChosen(i); });
    m_chkAddIndxPgs = new QCheckBox(QStringLiteral("With Indexed Pages"), page);
    m_chkAddIndxPgs->setObjectName(QStringLiteral("chkAddIndxPgs"));
    v->addWidget(m_chkAddIndxPgs);
    connect(m_chkAddIndxPgs, &QCheckBox::toggled, this, [this](bool on) {
        // The handler acts only when the box disagrees with the item. Ticking gives four index
        // pages and unticking removes them, so a toggle that already matches the item changes
        // nothing.
        const bool has = m_s.EditItem.IndexPages() > 0;
        if (on == has)
            return;
        m_s.EditItem.setIndexPages(on ? 4 : 0);
        // Unticking also rewrites flag 7: it keeps the low four bits and sets 0x30, so 'A' (0x41)
        // becomes '1' (0x31).
        if (!on)
            m_s.EditItem.setFlagAt(7, QChar((m_s.EditItem.flagAt(7).unicode() & 15) | 48));
        m_s.markEdited(false);
        // The grids depend on the index-page count, so they are refilled before the view goes back
        // to the base page's Lo block and the window is repainted.
        m_s.grids.fill(m_s.EditItem, m_cat, m_host.allIndexCVs(), m_host.showAcsyCVs());
        m_viewBlock = 0;
        SetDecoderView(0);
        applyRules();
        DisplayItemCfig();
    });

    auto *pageBox = new QGroupBox(QStringLiteral("Access CV Page"), page);
    auto *pl = new QGridLayout(pageBox);
    m_optIndexPg = new QButtonGroup(this);
    const char *pages[] = {"Base", "Extended", "Indexed 1", "Indexed 2", "Indexed 3", "Indexed 4"};
    // Button ids 0 to 5 are the page options that selectView takes. They sit two to a row, so id 3
    // lands at row 1, column 1.
    for (int i = 0; i < 6; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(pages[i]), pageBox);
        o->setObjectName(QStringLiteral("optIndexPg%1").arg(i));
        m_optIndexPg->addButton(o, i);
        pl->addWidget(o, i / 2, i % 2);
    }
    v->addWidget(pageBox);
    auto *blockBox = new QGroupBox(QStringLiteral("View CV Block"), page);
    auto *bl = new QHBoxLayout(blockBox);
    m_optSelViewCV = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        auto *o =
            new QRadioButton(i == 0 ? QStringLiteral("Lo  (001-128)") : QStringLiteral("Hi  (129-256)"), blockBox);
        o->setObjectName(QStringLiteral("optSelViewCV%1").arg(i));
        m_optSelViewCV->addButton(o, i);
        bl->addWidget(o);
    }
    m_chkShowAll = new QCheckBox(QStringLiteral("Show All CVs"), blockBox);
    m_chkShowAll->setObjectName(QStringLiteral("chkShowAll"));
    bl->addWidget(m_chkShowAll);
    v->addWidget(blockBox);
    v->addStretch();
    // The options act however they are chosen; the window's own sets are blocked (SetDecoderView, the display).
    connect(m_optIndexPg, &QButtonGroup::idToggled, this, [this](int i, bool on) {
        // idToggled also fires for the button losing its check, so only the newly checked button
        // selects a view, and it keeps the current half.
        if (on)
            selectView(i, m_optSelViewCV->checkedId() == 1 ? 1 : 0);
    });
    connect(m_optSelViewCV, &QButtonGroup::idToggled, this, [this](int i, bool on) {
        if (!on)
            return;
        // m_viewBlock holds page code × 16 + half, with codes 4 to 7 for the index pages.
        // Subtracting 2 recovers the option: 81 gives code 5, which is option 3 (Indexed 2).
        const int page = m_viewBlock / 16;
        selectView(page < 4 ? page : page - 2, i);
    });
    connect(m_chkShowAll, &QCheckBox::toggled, this, [this](bool on) {
        // Only the grid contents change here; the page and block shown stay as they are.
        m_host.setAllIndexCVs(on);
        m_s.grids.fill(m_s.EditItem, m_cat, on, m_host.showAcsyCVs());
        showGrid();
    });
    return page;
}

// view is page code × 16 + block, as selectView builds it. The block must be 0 or 1, the only ids
// in the block group.
void frmConfigVars::SetDecoderView(int view)
{
    const QChar p = m_s.profile();
    const int page = view / 16, block = view & 15;
    int grid = block;
    // Grids 0–1 are the base page and 2–3 the extended page, then two grids per index page. Page 5
    // (Indexed 2) Hi gives 2·2+2+1 = 7. A page the profile lacks falls back to the base grid of
    // the same block.
    if (page == 1 && (p == u'0' || p == u'6' || p == u';'))
        grid = 2 + block;
    else if (page >= 4 && page <= 7) {
        const int n = page - 3;
        const bool has =
            (p == u'0' && m_s.EditItem.IndexPages() > 0) || p == u'3' || p == u'6' || (p == u'1' && n <= 3);
        if (has)
            grid = 2 * n + 2 + block;
    } else if (page == 1 && p == u'1') {
        grid = 4; // this maker has no extended page: its first index page stands there
    }
    m_currGrid = grid;
    m_currDescList = m_s.descListFor(grid, true);
    {
        // Both groups are blocked so that checking the matching buttons does not call selectView
        // and re-enter this method.
        const QSignalBlocker b1(m_optIndexPg), b2(m_optSelViewCV);
        const bool idx = (p == u'0' && m_s.EditItem.IndexPages() > 0) || p == u'3' || p == u'6';
        m_optIndexPg->button(1)->setEnabled(p == u'0' || p == u'6' || p == u';');
        // Index-page buttons are offered when the item has index pages, or for profile '1' only on
        // Indexed 1 to 3.
        for (int i = 2; i <= 5; ++i)
            m_optIndexPg->button(i)->setEnabled(idx || (p == u'1' && i <= 4));
        // Maps the grid back to a page option: grid 7 gives (7−2)/2+1 = 3, and grid 4 gives 2
        // (Indexed 1).
        const int opt = grid < 2 ? 0 : grid < 4 ? 1 : (grid - 2) / 2 + 1;
        m_optIndexPg->button(opt)->setChecked(true);
        m_optSelViewCV->button(block)->setChecked(true);
        m_chkShowAll->setEnabled((p == u'1' && opt > 1) || (p == u'6' && opt > 0));
    }
    // A new grid resets the current cell to the first CV and drops any tooltip position.
    m_currK = 1;
    m_tipK = -1;
    showGrid();
}

void frmConfigVars::SetCVDescTabs()
{
    const QChar p = m_s.profile();
    const QSignalBlocker b(m_sstCVDescrs);
    // Tab 0 is left as it is. Tabs 1 to 5 show only when the catalogue has a list for that tab and
    // profile, and never for an accessory.
    m_sstCVDescrs->setTabText(5, p == u'6' ? QStringLiteral("Assign-2") : QStringLiteral("Control"));
    for (int t = 1; t <= 5; ++t)
        m_sstCVDescrs->setTabVisible(t, CvCatalogue::nameListFor(t, p) >= 0 && !m_s.isAccessory());
    // The blocker keeps setCurrentIndex from running the tab handler, so the list for tab 0 is
    // filled directly.
    m_sstCVDescrs->setCurrentIndex(0);
    showNameList(0);
}

void frmConfigVars::showNameList(int tab)
{
    m_nameList->clear();
    const int list = CvCatalogue::nameListFor(tab, m_s.profile());
    // Records -1 when the tab has no list for this profile. The list then stays empty, as it also
    // does with an empty catalogue.
    m_shownNameList = list;
    if (list < 0 || m_cat.isEmpty())
        return;
    for (const auto &e : m_cat.nameList(list).entries)
        m_nameList->addItem(e.name);
}

void frmConfigVars::selectView(int pageOption, int half)
{
    // Options 0 and 1 are page codes 0 and 1, and options 2 to 5 become codes 4 to 7, so option 2
    // with half 1 gives 65. The stored value lets pageRouter restore this view when the Pages tab
    // is shown again.
    const int code = pageOption < 2 ? pageOption : pageOption + 2;
    m_viewBlock = code * 16 + half;
    SetDecoderView(m_viewBlock);
}

void frmConfigVars::chooseMaker(int listIndex) { makerChosen(listIndex); }

void frmConfigVars::makerChosen(int listIndex)
{
    // Indices outside the maker table are ignored.
    if (listIndex < 0 || listIndex >= int(std::size(kMakers)))
        return;
    const Maker &m = kMakers[listIndex];
    // Only a change of profile rebuilds the item. Index pages are cleared and then set to the
    // maker's count, the profile is written to flag 6, and then grids, rules, display and
    // description tabs are redone. Reselecting the same maker only resets the view.
    if (m_s.profile() != QLatin1Char(m.profile)) {
        m_s.EditItem.setIndexPages(0);
        m_s.EditItem.setIndexPages(qint16(m.pages));
        m_s.EditItem.setFlagAt(6, QLatin1Char(m.profile));
        m_s.markEdited(false);
        m_s.grids.fill(m_s.EditItem, m_cat, m_host.allIndexCVs(), m_host.showAcsyCVs());
        applyRules();
        DisplayItemCfig();
        SetCVDescTabs();
    }
    m_viewBlock = 0;
    SetDecoderView(0);
}

void frmConfigVars::chooseName(int list, int entry)
{
    if (list < 0 || m_cat.isEmpty() || entry < 0 || entry >= int(m_cat.nameList(list).entries.size()))
        return;
    // The editor is closed before selectView changes the grid it was opened on.
    closeValueEditor();
    // The catalogue key gives the page option, half and cell position, so the grid holding that CV
    // is shown and its editor opened there.
    const CvCatalogue::KeyPlace place = CvCatalogue::placeOfKey(m_cat.nameList(list).entries[size_t(entry)].key);
    selectView(place.pageOption, place.half);
    openValueEditor(place.position);
}
