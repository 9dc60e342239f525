// Painting the window from the working copy: every page, the grid shown, and the page router.

#include "cveditor/frmConfigVars.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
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

void frmConfigVars::DisplayItemCfig()
{
    // A QSI item stored without index pages gets them here, its indexed CVs moved off the main page.
    if (!m_s.isAccessory() && !m_s.isConsist() && m_s.relocateQsiCVs())
        m_s.grids.fill(m_s.EditItem, m_cat, m_host.allIndexCVs(), m_host.showAcsyCVs());
    const clsItem &e = m_s.EditItem;
    // Nothing painted here may run a control's handler.
    const QSignalBlocker b1(m_cboDecManuf), b2(m_optIndexPg), b3(m_optSelViewCV), b4(m_types), b5(m_chkAddIndxPgs);
    m_txtItemDesc->setText(e.Description());
    m_txtManufVer->setText(d3(e.MainCV(6)));
    m_txtManufID->setText(d3(e.MainCV(7)));
    const QChar active = e.heldMark();
    if (active == u'A' || active == u'C') {
        const int c = e.Controller();
        m_lblActive->setText(c < 16    ? QStringLiteral("Active  -  HHC %1").arg(c - 7, 2, 10, QLatin1Char('0'))
                             : c <= 32 ? QStringLiteral("Active - Consl %1").arg(c - 16, 2, 10, QLatin1Char('0'))
                                       : QStringLiteral("Active - N'Cab %1").arg(c - 32, 2, 10, QLatin1Char('0')));
    } else {
        m_lblActive->setText(QStringLiteral(" Not Allocated"));
    }
    m_lampEdited->setEnabled(e.isEdited());
    m_lampNotProg->setEnabled(e.isNotProgrammed());
    m_lampEdited->setStyleSheet(e.isEdited() ? QStringLiteral("background:#ffcc66") : QString());
    m_lampNotProg->setStyleSheet(e.isNotProgrammed() ? QStringLiteral("background:#ff9999") : QString());

    const QString type = e.ItemType();
    const bool acc = m_s.isAccessory(), cnst = m_s.isConsist(), none = type == clsItem::TypeNone;
    if (acc) {
        m_lblPrimAddr->setText(e.MainCV(28) & 0x40 ? QStringLiteral("Acc'y Output Addr")
                                                   : QStringLiteral("Acc'y Decoder Addr"));
        m_txtPrimAddr->setText(d4(m_s.accessoryAddress()));
        m_txtExtdAddr->setText(QStringLiteral("===="));
        m_txtCnstAddr->setText(QStringLiteral("==="));
    } else {
        m_lblPrimAddr->setText(QStringLiteral("Primary Address"));
        m_txtPrimAddr->setText(cnst ? QStringLiteral("===") : d3(e.MainCV(0)));
        const int ext = m_s.extendedAddress();
        m_txtExtdAddr->setText(cnst || ext >= 10000 ? QStringLiteral("====") : d4(ext));
        const int c19 = e.MainCV(18);
        m_txtCnstAddr->setText(c19 ? d3(c19 & 0x7F) + (c19 & 0x80 ? QStringLiteral("     R") : QStringLiteral("     F"))
                                   : QStringLiteral("000"));
    }
    if (cnst) {
        m_txtCnstAddr->setText(d3(m_s.consistAddress()));
        const QString status = m_host.consistStatus();
        const int a = m_s.consistAddress();
        if (m_s.sCnAddrStatus.isEmpty())
            m_s.sCnAddrStatus = a < status.size() ? QString(status.at(a)) : QStringLiteral("N");
    }
    m_txtPrimAddr->setEnabled(!acc && !cnst && !none);
    m_txtExtdAddr->setEnabled(!acc && !cnst && !none);
    m_txtCnstAddr->setEnabled(cnst);
    for (QLineEdit *u : m_txtUserID)
        u->setEnabled(!acc && !cnst && !none);
    m_txtUserID[0]->setText(d3(e.MainCV(104)));
    m_txtUserID[1]->setText(d3(e.MainCV(105)));
    m_txtItemDesc->setEnabled(!none);

    paintConfigPage();

    // Item type options: a blank item offers Locomotive, Consist and Accessory; any other keeps its type.
    const int typeId = type == clsItem::TypeLoco ? 0 : cnst ? 1 : acc ? 2 : type == clsItem::TypeMultiple ? 3 : 4;
    m_types->button(typeId)->setChecked(true);
    for (int i = 0; i < 5; ++i)
        m_types->button(i)->setEnabled(none ? (i <= 2 || i == 4) : i == typeId);

    // Pages tab.
    const QChar p = m_s.profile();
    int makerIndex = 0;
    for (int i = 0; i < int(std::size(kMakers)); ++i)
        if (p == QLatin1Char(kMakers[i].profile))
            makerIndex = i;
    m_cboDecManuf->setCurrentIndex(makerIndex);
    m_cboDecManuf->setEnabled(!acc);
    m_chkAddIndxPgs->setChecked(e.IndexPages() > 0);
    m_chkAddIndxPgs->setEnabled(p == u'0' && !acc);
    m_chkShowAll->setVisible(p == u'1' || p == u'6');
    m_chkShowAll->setChecked(m_host.allIndexCVs());

    // Whole-window locks of a blank item and of a consist.
    // A blank item offers only its type: the other pages, the grid and the buttons wait for one.
    m_grid->setEnabled(!none);
    m_cmdCopyAllCV->setEnabled(!none && !cnst);
    m_cmdProgram->setEnabled(!none && m_host.progTrack());
    m_cmdUpdate->setEnabled(m_s.bCVsChanged && !none);
    for (int t = 1; t <= 5; ++t) {
        // An accessory's own pages on tabs 2 and 3 are not offered here, but for the Light-It's parameters.
        const bool lightIt = acc && p == u'L' && t == 2;
        const bool names = t == 3 && m_features->namesOffered();
        const bool offered = !none && (cnst || !acc || lightIt || names);
        m_tabs->setTabEnabled(t, offered);
        // A consist has its identity and its locomotive assignment (on tab 1) only.
        m_tabs->setTabVisible(t, (!cnst || t == 1) && !(acc && p == u'L' && t == 3));
    }
    if (acc)
        paintAccessoryPages();
    // An accessory's tab 2 is captioned by the accessory page's own paint; a Light-It's shows its parameters.
    if (!acc || p == u'L')
        m_tabs->setTabText(2, acc ? QStringLiteral("Params") : QStringLiteral("Speed"));
    m_tabs->setTabText(3, acc ? QStringLiteral("Names") : QStringLiteral("Funct'n"));
    if (acc && p == u'L') {
        // A Light-It's parameters take tab 2 whether or not it is programmed on the main line.
        m_tabs->setTabEnabled(2, true);
        m_tabs->setTabVisible(2, true);
        m_features->paintLightIt();
    }
    if (acc)
        m_features->paintNames();
    if (cnst)
        fillConsistList();
    m_cmdVerify->setEnabled(verifyAvailable() && !(m_verifyPanel && m_verifyPanel->isOpen()));
    if (!acc && !cnst)
        m_features->paint();
    showGrid();
}

void frmConfigVars::showGrid()
{
    const bool acsy = m_host.showAcsyCVs();
    m_grid->setUpdatesEnabled(false);
    auto *h = m_grid->item(1, 1);
    h->setText(CvGrids::header(m_currGrid, m_s.profile(), acsy));
    h->setBackground(bgr(CvGrids::Fixed));
    h->setForeground(Qt::white);
    auto *last = m_grid->item(10, 13);
    last->setText(QStringLiteral("  "));
    last->setBackground(bgr(CvGrids::Fixed));
    for (int k = 1; k <= 128; ++k)
        paintCell(k);
    m_grid->setUpdatesEnabled(true);
    programColour();
}

void frmConfigVars::paintCell(int k)
{
    auto *it = m_grid->item(CvGrids::row(k), CvGrids::column(k));
    const quint32 c = m_s.grids.colour(m_currGrid, k);
    it->setText(d3(CvGrids::value(m_s.EditItem, m_currGrid, k, m_host.showAcsyCVs())));
    it->setBackground(bgr(c));
    it->setForeground(bgr(c == CvGrids::Greyed ? CvGrids::Greyed : CvGrids::Fixed));
    QFont f = it->font();
    f.setBold(valueEditorOpen() && k == m_currK);
    // A cell whose read or write failed is struck through; a failed write is also shown red.
    const bool writeFailed = cellFailed && cellFailed(m_currGrid, k);
    f.setStrikeOut(writeFailed || (m_verifyRun && m_verifyRun->struck(m_currGrid, k)));
    if (writeFailed)
        it->setForeground(Qt::red);
    it->setFont(f);
}

void frmConfigVars::showRunGrid(int grid)
{
    m_currGrid = grid;
    showGrid();
}

void frmConfigVars::programColour()
{
    const CvGrids::Flags f = m_s.grids.summary(2 * m_s.EditItem.IndexPages() + 3);
    const quint32 c = CvGrids::colourOf(f);
    m_cmdProgram->setStyleSheet(c == CvGrids::Normal ? QString() : QStringLiteral("background:%1").arg(bgr(c).name()));
}

// The page F1 opens: by tab, and on the first tab by the item's type; an accessory's feature pages by its profile.
int frmConfigVars::helpTopicFor(int tab) const
{
    using namespace HelpTopic;
    const QString type = m_s.EditItem.ItemType();
    if (tab == 0)
        return type == clsItem::TypeConsist ? CvConsist
               : m_s.isAccessory()          ? CvAccessory
               : type == clsItem::TypeNone  ? CvBlankItem
                                            : CvIdentity;
    if (m_s.isAccessory() && m_s.profile() == u'M')
        return CvManualAccessory;
    if (m_s.isAccessory() && m_s.profile() == u'L')
        return CvLightIt;
    static constexpr int byTab[] = {CvIdentity, CvConfig, CvSpeed, CvFunctions, CvPages, CvSusi};
    return tab >= 1 && tab <= 5 ? byTab[tab] : CvIdentity;
}

void frmConfigVars::pageRouter(int tab)
{
    HelpKeyFilter::setHelpContext(this, helpTopicFor(tab));
    closeValueEditor();
    m_features->pageChanged();
    // The Names and SUSI pages program nothing: their tabs turn the buttons off, every other tab back on.
    m_cmdProgram->setEnabled(m_s.EditItem.ItemType() != clsItem::TypeNone && m_host.progTrack());
    m_cmdVerify->setEnabled(verifyAvailable() && !(m_verifyPanel && m_verifyPanel->isOpen()));
    const bool pages = tab == 4 && !m_s.isConsist();
    if (tab >= 1) {
        QStackedWidget *stack = m_consistStack[tab - 1];
        if (m_s.isConsist()) {
            if (m_consistPage->parentWidget() != stack)
                stack->addWidget(m_consistPage);
            stack->setCurrentWidget(m_consistPage);
        } else if (tab == 2 && m_s.isAccessory() && m_s.profile() == u'L') {
            stack->setCurrentWidget(m_features->lightItPage());
        } else if (tab == 3 && m_s.isAccessory()) {
            stack->setCurrentWidget(m_features->namesPage());
            m_features->namesTabShown();
        } else {
            stack->setCurrentIndex(0);
            showAccessoryPage(tab);
        }
    }
    findChild<QWidget *>(QStringLiteral("descriptionTabs"))->setVisible(pages);
    if (tab == 5 && !m_s.isConsist() && !m_s.isAccessory()) {
        m_currGrid = CvGrids::SusiGrid;
        m_currDescList = m_features->susiDescList();
        m_cmdProgram->setEnabled(false);
        m_cmdVerify->setEnabled(false);
        m_currK = 1;
        showGrid();
    } else if (pages) {
        SetDecoderView(m_viewBlock);
        SetCVDescTabs();
    } else {
        m_currGrid = m_s.profile() == u'L' ? 1 : 0;
        m_currDescList = m_s.descListFor(m_currGrid, true);
        if (m_s.isAccessory())
            m_currDescList = m_s.initialDescList();
        m_currK = 1;
        showGrid();
    }
    adjustSize();
}

void frmConfigVars::SelectTabCfigVars(int tab) { m_tabs->setCurrentIndex(tab); }

void frmConfigVars::setPasteButtons()
{
    const CvClipboard &c = m_host.clipboard();
    const bool allowed = !m_s.isConsist() && m_s.EditItem.ItemType() != clsItem::TypeNone;
    m_cmdPasteMnCV->setEnabled(allowed && c.bCVsCopied);
    m_cmdPasteExCV->setEnabled(allowed && c.bCVsCopied);
    m_cmdPasteIxCV->setEnabled(allowed && c.bIndxCVsCopied && m_s.EditItem.IndexPages() > 0);
}
