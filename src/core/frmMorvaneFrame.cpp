/*
 * Builds the window's central column and its six-panel status bar, lets a subsystem swap its own
 * list view in for the placeholder, and keeps the window's size rules and saved layout. The column
 * holds, from top to bottom, a hidden cab-scan banner, a ten-column placeholder list that alone
 * takes the spare height, and a hidden diagnostics row. Status panels are numbered 1 to 6, and any
 * other number is ignored or reads back empty. After loading, each resize, window-state change and
 * font change enforces a minimum size in twips (15 per pixel) and writes the geometry, view type,
 * sort and column widths to settings. The event filter greys menu entries that are added later and
 * switches diagnostics on a Shift+Alt right click on the status bar.
 */
#include "core/frmMorvane.h"

#include "core/CommonTexts.h"

#include "core/StatusPanelLabel.h"

#include "core/MorvaneState.h"
#include "core/Pictures.h"
#include "platform/OnScreenView.h"
#include "platform/Settings.h"

#include <QActionEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The ten column titles of the placeholder list; listWidthTwips and saveWindowSettings also read
// at most ten header sections.
const QStringList kColumns = {QStringLiteral("Description"), QStringLiteral("Type"),   QStringLiteral("Flags"),
                              QStringLiteral("PrAddr"),      QStringLiteral("ExAddr"), QStringLiteral("Controller"),
                              QStringLiteral("SpSts"),       QStringLiteral("Speed"),  QStringLiteral("FL"),
                              QStringLiteral("Funct 1-8")};

} // namespace

// ---- The list, the cab-scan banner and the diagnostics row ----------------------------------------------------------

void frmMorvane::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbrMorvane"));
    bar->setSizeGripEnabled(false);
    // Start captions for panels 1 to 6; applyStartupMenuState later rewrites panels 1 to 3 and
    // puts a picture in panels 4 to 6.
    const QStringList texts = {QStringLiteral("Item List : "),  QStringLiteral("Items : "),
                               QStringLiteral("Current : "),    QStringLiteral("NCE"),
                               QStringLiteral("Not Connected"), QStringLiteral("COM")};
    // Stretch shares of the status bar width: panel 1 gets 4 of the 11 shares and panels 2 and 4
    // get 1 each.
    const int stretch[] = {4, 1, 2, 1, 2, 1};
    for (int i = 0; i < 6; ++i) {
        Panel &p = m_panels[static_cast<size_t>(i)];
        p.box = new QWidget(bar);
        p.box->setObjectName(QStringLiteral("sbrPanel%1").arg(i + 1));
        auto *row = new QHBoxLayout(p.box);
        row->setContentsMargins(4, 0, 4, 0);
        row->setSpacing(4);
        p.picture = new QLabel(p.box);
        // The picture stays hidden until setPanelPicture gives it a non-empty key.
        p.picture->hide();
        p.text = new StatusPanelLabel(texts[i], p.box);
        p.text->setObjectName(QStringLiteral("sbrPanelText%1").arg(i + 1));
        row->addWidget(p.picture);
        row->addWidget(p.text, 1);
        bar->addPermanentWidget(p.box, stretch[i]);
    }
    // Without this filter, eventFilter never sees the Shift+Alt right click that switches
    // diagnostics.
    bar->installEventFilter(this);
}

void frmMorvane::buildCentre()
{
    auto *centre = new QWidget(this);
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_pbxCabScan = new QWidget(centre);
    m_pbxCabScan->setObjectName(QStringLiteral("pbxCabScan"));
    auto *banner = new QHBoxLayout(m_pbxCabScan);
    auto *scanImage = new QLabel(m_pbxCabScan);
    scanImage->setObjectName(QStringLiteral("imgCabStat"));
    scanImage->setPixmap(Pictures::pixmap(QStringLiteral("imgStatusRead"), 24));
    auto *scanText = new QLabel(CommonTexts::CabScanCaption, m_pbxCabScan);
    scanText->setObjectName(QStringLiteral("lblCabScan"));
    banner->addWidget(scanImage);
    banner->addWidget(scanText, 1);
    m_pbxCabScan->hide();
    column->addWidget(m_pbxCabScan);

    // An empty list that holds the list's place until setItemListView replaces it. m_list and
    // m_listHolder both point at it so that the replace can find it in the layout.
    auto *placeholder = new QTreeView(centre);
    auto *model = new QStandardItemModel(0, kColumns.size(), placeholder);
    model->setHorizontalHeaderLabels(kColumns);
    placeholder->setModel(model);
    placeholder->setRootIsDecorated(false);
    placeholder->setObjectName(QStringLiteral("lvwItems"));
    m_list = placeholder;
    m_listHolder = placeholder;
    column->addWidget(placeholder, 1);

    // The diagnostics row stays hidden and its height is capped at 160 pixels until
    // setDiagnostics(true) shows it.
    m_diagRow = new QWidget(centre);
    auto *diag = new QHBoxLayout(m_diagRow);
    diag->setContentsMargins(0, 0, 0, 0);
    // The log moves to each new line, shown or not: it is heard only while shown and holding the keys.
    m_lstServerLog = new OnScreenView<QListWidget>(m_diagRow);
    m_lstServerLog->setObjectName(QStringLiteral("lstServerLog"));
    m_lstServerLog->setAccessibleName(QStringLiteral("Server Log"));
    m_txtUSBStatus = new QPlainTextEdit(QStringLiteral("USB Status\n"), m_diagRow);
    m_txtUSBStatus->setObjectName(QStringLiteral("txtUSBStatus"));
    m_txtUSBStatus->setAccessibleName(QStringLiteral("USB Status"));
    // A box the station's replies rewrite: Tab moves on from it rather than typing into it.
    m_txtUSBStatus->setTabChangesFocus(true);
    m_txtStatusLog = new QPlainTextEdit(QStringLiteral("Status Log\n"), m_diagRow);
    m_txtStatusLog->setObjectName(QStringLiteral("txtStatusLog"));
    m_txtStatusLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_txtStatusLog->setReadOnly(true);
    // The status log starts hidden even when the diagnostics row is shown.
    m_txtStatusLog->hide();
    diag->addWidget(m_lstServerLog, 2);
    diag->addWidget(m_txtUSBStatus, 1);
    diag->addWidget(m_txtStatusLog, 2);
    m_diagRow->setMaximumHeight(160);
    m_diagRow->hide();
    column->addWidget(m_diagRow);

    centre->setAutoFillBackground(true);
    QPalette pal = centre->palette();
    pal.setColor(QPalette::Window, Qt::white);
    centre->setPalette(pal);
    setCentralWidget(centre);
}

void frmMorvane::setItemListView(QTreeView *view, QWidget *holder)
{
    // A view given without a holder stands in the layout by itself.
    if (!holder)
        holder = view;
    // Nothing changes for a null view, for the view already hosted, or when the current holder is
    // gone (the QPointer turns null once it is deleted).
    if (!view || view == m_list || !m_listHolder)
        return;
    // The cast depends on buildCentre having set a QVBoxLayout as the central widget's layout.
    auto *column = static_cast<QVBoxLayout *>(centralWidget()->layout());
    // The layout hands back the item that held the placeholder; it is ours to delete.
    delete column->replaceWidget(m_listHolder, holder);
    // The old holder is deleted on a later pass of the event loop, not at once.
    m_listHolder->deleteLater();
    m_list = view;
    m_listHolder = holder;
    // The new view takes the object name "lvwItems" so that lookups by that name find it.
    m_list->setObjectName(QStringLiteral("lvwItems"));
    holder->setParent(centralWidget());
    holder->show();
    // A view that arrives after loading gets the start values at once. Before loading, m_loaded is
    // false and nothing is applied here.
    if (m_loaded)
        applyStartValues();
}

// ---- Status bar ---------------------------------------------------------------------------------------------------

void frmMorvane::setPanelText(int panel, const QString &text)
{
    // Panel numbers 1 to 6 map to slots 0 to 5: panel 1 writes m_panels[0], while 0 or 7 do
    // nothing.
    if (panel >= 1 && panel <= 6)
        m_panels[static_cast<size_t>(panel - 1)].text->setPanelText(text);
}

QString frmMorvane::panelText(int panel) const
{
    return panel >= 1 && panel <= 6 ? m_panels[static_cast<size_t>(panel - 1)].text->text() : QString();
}

void frmMorvane::setPanelPicture(int panel, const QString &pictureKey, const QString &toolTip)
{
    if (panel < 1 || panel > 6)
        return;
    Panel &p = m_panels[static_cast<size_t>(panel - 1)];
    p.pictureKey = pictureKey;
    p.picture->setPixmap(Pictures::pixmap(pictureKey, 16));
    // An empty key hides the picture and leaves only the text.
    p.picture->setVisible(!pictureKey.isEmpty());
    // The tool tip goes on the whole box, so it shows over both the picture and the text;
    // panelToolTip reads it back from the box.
    p.box->setToolTip(toolTip);
}

QString frmMorvane::panelPicture(int panel) const
{
    return panel >= 1 && panel <= 6 ? m_panels[static_cast<size_t>(panel - 1)].pictureKey : QString();
}

QString frmMorvane::panelToolTip(int panel) const
{
    return panel >= 1 && panel <= 6 ? m_panels[static_cast<size_t>(panel - 1)].box->toolTip() : QString();
}

void frmMorvane::setDiagnostics(bool on)
{
    // The flag, the Diagnostics menu and the diagnostics row always change together.
    m_state.bDiagnostics = on;
    setItemVisible(QStringLiteral("mnuDiag"), on);
    m_diagRow->setVisible(on);
    // The entry is unchecked whether or not its handler ran; runHandler does nothing when no
    // handler is set.
    if (!on) {
        // The accessory CVs view goes with the menu, turned off through its own entry.
        if (m_state.cveditor().bShowAcsyCVs)
            runHandler(QStringLiteral("mnuDiagShowAcsyCV"));
        setItemChecked(QStringLiteral("mnuDiagShowAcsyCV"), false);
    }
}

// ---- Layout and the settings it saves
// --------------------------------------------------------------------------------

int frmMorvane::listWidthTwips() const
{
    // The list's width is the sum of up to ten column widths in twips, plus 480. Ten columns of 80
    // pixels give 10×80×15 = 12000, plus 480 = 12480. Without a list the answer is 480.
    int sum = 0;
    if (!m_list)
        return 480;
    const QHeaderView *header = m_list->header();
    for (int i = 0; i < 10 && i < header->count(); ++i)
        sum += header->sectionSize(i) * kTwipsPerPixel;
    return sum + 480;
}

void frmMorvane::layoutOnResize()
{
    // The resize() below raises resizeEvent again, which calls back in here; m_inLayout stops that
    // from recursing. Before loading, the window is neither resized nor saved.
    if (!m_loaded || m_inLayout)
        return;
    m_inLayout = true;
    // A minimized window is not resized, but its settings are still saved below.
    if (!isMinimized()) {
        const int widthAllowance = 240; // the frame's borders, in twips
        int w = width() * kTwipsPerPixel;
        int h = height() * kTwipsPerPixel;
        bool again = false;
        if (h < 4920) {
            h = 4920;
            again = true;
        }
        // A maximized window is never widened. Any other window must fit the list plus 240 twips:
        // with a list of 12480 and a window of 800 pixels (12000 twips), 12720 > 12000, so the
        // width becomes 12720.
        if (!isMaximized() && listWidthTwips() + widthAllowance > w) {
            w = listWidthTwips() + widthAllowance;
            again = true;
        }
        // Twips are rounded up to whole pixels: 12720 gives 848 and 12730 gives (12730+14)/15 =
        // 849. The minimum height of 4920 twips gives 328 pixels.
        if (again)
            resize((w + kTwipsPerPixel - 1) / kTwipsPerPixel, (h + kTwipsPerPixel - 1) / kTwipsPerPixel);
    }
    saveWindowSettings();
    m_inLayout = false;
}

void frmMorvane::saveWindowSettings()
{
    // Window state 1 is minimized, 2 is maximized and 0 is normal. Position and size are written
    // only when normal, so the stored values stay those of the last normal window.
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("WindowState"), state);
    if (state == 0) {
        const QRect g = geometry();
        m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("Left"), g.x() * kTwipsPerPixel);
        m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("Top"), g.y() * kTwipsPerPixel);
        m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("Width"), g.width() * kTwipsPerPixel);
        m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("Height"), g.height() * kTwipsPerPixel);
    }
    // The view type is saved even when there is no list to save.
    m_settings.SaveSetting(QStringLiteral("List"), QStringLiteral("ViewType"), m_state.items().iViewType);
    if (!m_list)
        return;
    const QHeaderView *header = m_list->header();
    // The list counts as sorted only when sorting is on and a sort column is set. Otherwise
    // SortKey and SortOrder keep their start values, so an unsorted list does not lose the stored
    // key.
    const bool sorted = m_list->isSortingEnabled() && header->sortIndicatorSection() >= 0;
    m_settings.SaveSetting(QStringLiteral("List"), QStringLiteral("SortKey"),
                           sorted ? header->sortIndicatorSection() : m_values.SortKey);
    m_settings.SaveSetting(QStringLiteral("List"), QStringLiteral("SortOrder"),
                           sorted ? (header->sortIndicatorOrder() == Qt::DescendingOrder ? 1 : 0) : m_values.SortOrder);
    m_settings.SaveSetting(QStringLiteral("List"), QStringLiteral("Sorted"), sorted ? 1 : 0);
    // Widths are saved as ColWidth1 to ColWidth10 in twips: a column of 80 pixels is stored as
    // 1200.
    for (int i = 0; i < 10 && i < header->count(); ++i)
        m_settings.SaveSetting(QStringLiteral("List"), QStringLiteral("ColWidth%1").arg(i + 1),
                               header->sectionSize(i) * kTwipsPerPixel);
}

void frmMorvane::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutOnResize();
}

void frmMorvane::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A maximize, minimize or restore reaches the size rules and saves the new state. A font
    // change after loading refits the columns first, because the list's width feeds the minimum
    // window width.
    if (event->type() == QEvent::WindowStateChange) {
        layoutOnResize();
    } else if (event->type() == QEvent::FontChange && m_loaded) {
        fitUnsizedColumns();
        layoutOnResize();
    }
}

bool frmMorvane::eventFilter(QObject *watched, QEvent *event)
{
    // An entry added to a menu later (a system found) takes the state of the title it sits under.
    if (event->type() == QEvent::ActionAdded && qobject_cast<QMenu *>(watched))
        applyEnabled(static_cast<QActionEvent *>(event)->action());
    // Right button with Shift and Alt on the status bar switches diagnostics mode.
    if (watched == statusBar() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Ctrl is part of the mask, so only Shift and Alt without Ctrl count; Ctrl+Shift+Alt does
        // not.
        if (mouse->button() == Qt::RightButton &&
            (mouse->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) ==
                (Qt::ShiftModifier | Qt::AltModifier)) {
            setDiagnostics(!m_state.bDiagnostics);
            // Returning true consumes the press, so the status bar never sees it.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
