#include "items/ItemListView.h"

#include "items/ItemListController.h"
#include "platform/OnScreenView.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QIcon>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeView>
#include <QVBoxLayout>

ItemListView::ItemListView(ItemListController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_stack(new QStackedWidget(this)),
      // Both views share the rows and the selection; only the one on screen is heard.
      m_details(new OnScreenView<QTreeView>(m_stack)), m_icons(new OnScreenView<QListView>(m_stack))
{
    setObjectName(QStringLiteral("lvwItemsViews"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->addWidget(m_icons);
    m_stack->addWidget(m_details);

    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(m_details), static_cast<QAbstractItemView *>(m_icons)}) {
        v->setModel(&controller.sortedModel());
        v->setSelectionModel(&controller.selection());
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setAccessibleName(QStringLiteral("Item List"));
        v->viewport()->installEventFilter(this);
        v->installEventFilter(this);
        connect(v, &QAbstractItemView::doubleClicked, this, [this] { m_controller.editCVs(); });
    }
    m_details->setRootIsDecorated(false);
    m_details->setUniformRowHeights(true);
    m_details->setAllColumnsShowFocus(true);
    m_details->setSortingEnabled(false); // the commands sort, so that a rebuild keeps the order
    m_details->header()->setSectionsClickable(true);
    m_details->header()->setStretchLastSection(false);
    connect(m_details->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { m_controller.columnClick(section + 1); });
    // A host that switches the view's own sorting on would sort a second time on every header click;
    // the sort belongs to the commands, which keep it across rebuilds.
    connect(
        m_details->header(), &QHeaderView::sortIndicatorChanged, this,
        [this] {
            if (m_details->isSortingEnabled()) {
                // Switching the view's sorting off also makes the header deaf to clicks: the commands still sort.
                m_details->setSortingEnabled(false);
                m_details->header()->setSectionsClickable(true);
            }
        },
        Qt::QueuedConnection);
    // The sorted column's header carries the sort arrow beside its caption: whenever the sort or the rows change,
    // that column is widened to hold both.
    QAbstractItemModel *sorted = &controller.sortedModel();
    connect(sorted, &QAbstractItemModel::headerDataChanged, this, &ItemListView::fitSortedColumn);
    connect(sorted, &QAbstractItemModel::modelReset, this, &ItemListView::fitSortedColumn);
    connect(sorted, &QAbstractItemModel::layoutChanged, this, &ItemListView::fitSortedColumn);
    m_icons->setUniformItemSizes(true);

    connect(&controller.selection(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_keyInList)
            m_highlightChanged = true;
    });

    connect(&controller, &ItemListController::viewTypeChanged, this, &ItemListView::applyViewType);
    connect(&controller, &ItemListController::scrollToRow, this, &ItemListView::scrollTo);
    // Line Up Icons: the icons arranged automatically along the top, and drawn again.
    connect(&controller, &ItemListController::lineUpIcons, this, [this] {
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setMovement(QListView::Static);
        m_icons->doItemsLayout();
        m_icons->viewport()->update();
        setProperty("arrangement", QStringLiteral("top"));
    });
    applyViewType(controller.state().iViewType);
}

QAbstractItemView *ItemListView::currentView() const
{
    // Once the main window shows the details view, that is the view the user sees.
    const bool details = m_stack->indexOf(m_details) < 0 || m_stack->currentWidget() == m_details;
    return details ? static_cast<QAbstractItemView *>(m_details) : m_icons;
}

void ItemListView::applyViewType(int viewType)
{
    setProperty("arrangement", QString());
    if (viewType == 3) {
        // The details view may have been handed to the main window, out of this stack.
        if (m_stack->indexOf(m_details) >= 0)
            m_stack->setCurrentWidget(m_details);
        return;
    }
    m_stack->setCurrentWidget(m_icons);
    m_icons->setViewMode(viewType == 0 ? QListView::IconMode : QListView::ListMode);
    m_icons->setIconSize(viewType == 0 ? QSize(32, 32) : QSize(16, 16));
    m_icons->setFlow(viewType == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    m_icons->setWrapping(true);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setMovement(QListView::Static);
}

void ItemListView::scrollTo(int row)
{
    if (row < 1 || row > m_controller.shownRows())
        return;
    currentView()->scrollTo(m_controller.sortedModel().index(row - 1, 0));
}

void ItemListView::fitSortedColumn()
{
    QHeaderView *header = m_details->header();
    const QAbstractItemModel *model = header->model();
    if (!model)
        return;
    for (int c = 0; c < header->count(); ++c) {
        const QIcon arrow = model->headerData(c, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
        if (arrow.isNull())
            continue;
        // What the header's style needs to draw this caption with its arrow, at the header's own font.
        QStyleOptionHeader option;
        option.initFrom(header);
        option.orientation = Qt::Horizontal;
        option.section = c;
        option.text = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        option.icon = arrow;
        const int needed =
            header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
        if (header->sectionSize(c) < needed)
            header->resizeSection(c, needed);
    }
}

void ItemListView::setColumnWidths(const QList<int> &widths)
{
    for (int c = 0; c < widths.size() && c < m_details->header()->count(); ++c) {
        if (widths[c] > 0)
            m_details->setColumnWidth(c, widths[c]);
    }
}

QList<int> ItemListView::columnWidths() const
{
    QList<int> w;
    for (int c = 0; c < m_details->header()->count(); ++c)
        w << m_details->columnWidth(c);
    return w;
}

void ItemListView::showPopupAt(const QPoint &globalPos)
{
    if (m_popup && m_controller.state().bItemListLoaded && m_controller.state().iShownItems != 0)
        m_popup->popup(globalPos);
}

// The pop-up menu from the keyboard (the Menu key, Shift+F10): as a right-click on the current row, shown beside it.
void ItemListView::popupFromKeyboard(QAbstractItemView *view)
{
    const int row = m_controller.highlightedRow();
    if (row < 1)
        return;
    m_controller.itemClick(row);
    m_controller.listMouseUp(true, false);
    if (m_controller.highlightedRow() < 1)
        return;
    const QModelIndex at = view->model()->index(row - 1, 0);
    view->scrollTo(at);
    const QRect cell = view->visualRect(at);
    showPopupAt(view->viewport()->mapToGlobal(QPoint(cell.left() + cell.height(), cell.bottom())));
}

bool ItemListView::eventFilter(QObject *watched, QEvent *event)
{
    // The list is switched off and on through its details view; the icon views follow.
    if (watched == m_details && event->type() == QEvent::EnabledChange)
        m_icons->setEnabled(m_details->isEnabled());
    if (event->type() == QEvent::MouseButtonRelease && !m_inRelease) {
        auto *view = qobject_cast<QAbstractItemView *>(watched->parent());
        auto *me = static_cast<QMouseEvent *>(event);
        if (view) {
            // The list finishes the click first: a Ctrl+click on a highlighted row takes it out only on release.
            m_inRelease = true;
            QCoreApplication::sendEvent(watched, event);
            m_inRelease = false;
            // The row the click left highlighted is the current one; a Ctrl+click that takes a row out of the
            // highlight does not make it current.
            const int row = m_controller.highlightedRow();
            if (row > 0)
                m_controller.itemClick(row);
            const bool modifiers = me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
            const bool right = me->button() == Qt::RightButton;
            m_controller.listMouseUp(right, modifiers);
            if (right && !modifiers && row > 0 && view->indexAt(me->position().toPoint()).isValid())
                showPopupAt(me->globalPosition().toPoint());
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu && watched->inherits("QAbstractItemView")) {
        // The keys that ask for a context menu are handled as key presses below; the system's own request from
        // those keys must not show the menu a second time.
        return static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Mouse;
    } else if (event->type() == QEvent::KeyPress && watched->inherits("QAbstractItemView")) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Menu || (ke->key() == Qt::Key_F10 && ke->modifiers() == Qt::ShiftModifier)) {
            m_keyInList = false;
            popupFromKeyboard(static_cast<QAbstractItemView *>(watched));
            return true;
        }
        // Seen before the list handles the key: where its current row stood, and whether the key changes the
        // highlight.
        m_rowBeforeKey = m_controller.selection().currentIndex().row();
        m_highlightChanged = false;
        m_keyInList = true;
    } else if (event->type() == QEvent::KeyRelease) {
        // A key that the list itself took (not a menu's shortcut) and that moved its current row or its highlight.
        const bool moved = m_keyInList && (m_highlightChanged ||
                                           m_controller.selection().currentIndex().row() != m_rowBeforeKey);
        m_keyInList = false;
        m_controller.listKeyUp(static_cast<QKeyEvent *>(event)->key(), moved);
    }
    return QWidget::eventFilter(watched, event);
}
