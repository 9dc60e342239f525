#include "platform/DesignLayout.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <map>

namespace {

constexpr int kDesignTwipsPerPixel = 15;
// The least room kept between the controls and the container's edge when they have grown past its design.
constexpr int kDesignEdge = 4;

QRect designPixels(const QRect &twips)
{
    return QRect(twips.x() / kDesignTwipsPerPixel, twips.y() / kDesignTwipsPerPixel,
                 twips.width() / kDesignTwipsPerPixel, twips.height() / kDesignTwipsPerPixel);
}

QSize designTextExtent(const QFontMetrics &fm, const QString &text)
{
    return fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text)
        .size();
}

bool designWraps(const QWidget *w)
{
    const auto *l = qobject_cast<const QLabel *>(w);
    return l && l->wordWrap() && !l->text().isEmpty();
}

// How two designed places stand to each other: which must stay left of (or above) which, and by what gap.
struct DesignOrder {
    int first, second, gap;
};

} // namespace

DesignLayout::DesignLayout(QWidget *container, QSize inside)
    : QLayout(container), m_inside(inside.width() / kDesignTwipsPerPixel, inside.height() / kDesignTwipsPerPixel)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    if (container->isWindow())
        setSizeConstraint(QLayout::SetFixedSize);
}

DesignLayout::~DesignLayout()
{
    for (Entry &e : m_entries)
        delete e.item;
}

QSize DesignLayout::insideOf(QSize outside)
{
    // A fixed single border and a title bar, as the designs were drawn.
    return QSize(outside.width() - 6 * kDesignTwipsPerPixel, outside.height() - 26 * kDesignTwipsPerPixel);
}

QSize DesignLayout::neededSize(const QWidget *w)
{
    QSize need;
    const QStyle *style = w->style();
    if (const auto *b = qobject_cast<const QPushButton *>(w)) {
        QSize s = b->text().isEmpty() ? QSize(0, 0) : designTextExtent(b->fontMetrics(), b->text());
        if (!b->icon().isNull()) {
            s.rwidth() += b->iconSize().width() + (s.width() > 0 ? 4 : 0);
            s.setHeight(std::max(s.height(), b->iconSize().height()));
        }
        int edge = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) +
                   2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        if (b->autoDefault() || b->isDefault())
            edge += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, w);
        need = s + QSize(edge, edge);
    } else if (const auto *l = qobject_cast<const QLabel *>(w)) {
        if (!l->pixmap().isNull() || (!l->text().isEmpty() && !l->wordWrap()))
            need = l->sizeHint();
    } else if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w) ||
               qobject_cast<const QToolButton *>(w)) {
        need = w->sizeHint();
    } else if (const auto *e = qobject_cast<const QLineEdit *>(w)) {
        const int frame = e->hasFrame() ? 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) : 0;
        const QMargins m = e->textMargins();
        const QString shown = e->text().isEmpty() ? e->placeholderText() : e->text();
        need = QSize(e->fontMetrics().horizontalAdvance(shown) + frame + m.left() + m.right() + 6,
                     e->minimumSizeHint().height());
    } else if (qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
               qobject_cast<const QGroupBox *>(w) || w->layout()) {
        need = w->minimumSizeHint();
    }
    return need.expandedTo(w->minimumSize()).expandedTo(QSize(0, 0));
}

void DesignLayout::fitGrid(QTableView *grid, const std::vector<int> &columnTwips, int rowTwips, int shownRows,
                           const QString &widest)
{
    const QAbstractItemModel *model = grid->model();
    if (!model)
        return;
    // A cell's text keeps a margin each side, and the grid line takes a pixel of the column.
    const int margin =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + (grid->showGrid() ? 1 : 0);
    // No section smaller than its header allows at this font: the header would grow it later, past the room given.
    const int line = grid->showGrid() ? 1 : 0;
    int rowHeight = std::max({rowTwips / kDesignTwipsPerPixel, grid->fontMetrics().height() + line,
                              grid->verticalHeader()->minimumSectionSize()});
    const int leastColumn = grid->horizontalHeader()->minimumSectionSize();
    int width = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        int column =
            std::max(leastColumn, c < int(columnTwips.size()) ? columnTwips[size_t(c)] / kDesignTwipsPerPixel : 0);
        if (!widest.isEmpty()) {
            QFont f = grid->font();
            f.setBold(true);
            const QSize s = designTextExtent(QFontMetrics(f), widest);
            column = std::max(column, s.width() + margin);
            rowHeight = std::max(rowHeight, s.height() + line);
        }
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex at = model->index(r, c);
            const QString text = at.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const QVariant font = at.data(Qt::FontRole);
            // A cell may be made bold later (the selection): it is measured bold.
            QFont f = font.isValid() ? font.value<QFont>() : grid->font();
            f.setBold(true);
            const QSize s = designTextExtent(QFontMetrics(f), text);
            column = std::max(column, s.width() + margin);
            rowHeight = std::max(rowHeight, s.height() + line);
        }
        grid->setColumnWidth(c, column);
    }
    // The headers may hold a section larger than it was asked to be (their least section size at this font): the
    // grid is measured by what they give.
    int rows = 0, rowsHeight = 0, shownHeight = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        grid->setRowHeight(r, rowHeight);
        if (grid->isRowHidden(r))
            continue;
        ++rows;
        rowsHeight += grid->rowHeight(r);
        if (shownRows <= 0 || rows <= shownRows)
            shownHeight += grid->rowHeight(r);
    }
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            width += grid->columnWidth(c);
    const bool scrolls = shownRows > 0 && shownRows < rows;
    int height = scrolls ? shownHeight : rowsHeight;
    const int frame = 2 * grid->frameWidth();
    if (grid->verticalHeader()->isVisible())
        width += grid->verticalHeader()->sizeHint().width();
    if (grid->horizontalHeader()->isVisible())
        height += grid->horizontalHeader()->sizeHint().height();
    if (scrolls || grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        width += grid->verticalScrollBar()->sizeHint().width();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setMinimumSize(width + frame, height + frame);
    grid->updateGeometry();
}

void DesignLayout::add(QWidget *w, const QRect &twips)
{
    addChildWidget(w);
    m_entries.push_back({new QWidgetItem(w), designPixels(twips)});
    invalidate();
}

DesignLayout &DesignLayout::of(QWidget *container)
{
    if (auto *layout = qobject_cast<DesignLayout *>(container->layout()))
        return *layout;
    return *new DesignLayout(container);
}

void DesignLayout::setPlace(QWidget *w, int left, int top, int width, int height)
{
    for (Entry &e : m_entries)
        if (e.item->widget() == w && e.design != designPixels(QRect(left, top, width, height))) {
            e.design = designPixels(QRect(left, top, width, height));
            invalidate();
        }
}

void DesignLayout::addItem(QLayoutItem *item)
{
    m_entries.push_back({item, QRect()});
    invalidate();
}

QLayoutItem *DesignLayout::itemAt(int index) const
{
    return index >= 0 && index < int(m_entries.size()) ? m_entries[size_t(index)].item : nullptr;
}

QLayoutItem *DesignLayout::takeAt(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return nullptr;
    QLayoutItem *item = m_entries[size_t(index)].item;
    m_entries.erase(m_entries.begin() + index);
    invalidate();
    return item;
}

int DesignLayout::count() const { return int(m_entries.size()); }

QSize DesignLayout::sizeHint() const
{
    arrange();
    // The container adds its own margins (a group box's title) to what its layout asks for.
    const QMargins m = parentWidget() ? parentWidget()->contentsMargins() : QMargins();
    return QSize(std::max(0, m_size.width() - m.left() - m.right()),
                 std::max(0, m_size.height() - m.top() - m.bottom()));
}

QSize DesignLayout::minimumSize() const { return sizeHint(); }

void DesignLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (QWidget *w = m_entries[i].item->widget())
            w->setGeometry(m_places[i]);
        else
            m_entries[i].item->setGeometry(m_places[i]);
    }
}

void DesignLayout::arrange() const
{
    // Worked out afresh each time: a control's text, font or visibility may have changed since, and a control that
    // is not shown yet does not tell its layout when its size changes.
    const size_t n = m_entries.size();
    std::vector<QRect> design(n);
    std::vector<QSize> need(n);
    for (size_t i = 0; i < n; ++i) {
        design[i] = m_entries[i].design;
        const QWidget *w = m_entries[i].item->widget();
        need[i] = w ? neededSize(w) : m_entries[i].item->minimumSize();
    }

    // Sizes: at least the design, at least the text; controls drawn as one column (the same left edge and width)
    // or one row (the same top and height) stay alike.
    std::vector<int> width(n), height(n);
    std::map<std::pair<int, int>, int> columns, rows;
    for (size_t i = 0; i < n; ++i) {
        width[i] = std::max(design[i].width(), need[i].width());
        int &c = columns[{design[i].x(), design[i].width()}];
        c = std::max(c, width[i]);
    }
    for (size_t i = 0; i < n; ++i) {
        width[i] = columns[{design[i].x(), design[i].width()}];
        const QWidget *w = m_entries[i].item->widget();
        const int textHeight = w && designWraps(w) ? w->heightForWidth(width[i]) : need[i].height();
        height[i] = std::max(design[i].height(), textHeight);
        int &r = rows[{design[i].y(), design[i].height()}];
        r = std::max(r, height[i]);
    }
    for (size_t i = 0; i < n; ++i)
        height[i] = rows[{design[i].y(), design[i].height()}];

    // Which place stays left of or above which: side by side where the design has them side by side; of two
    // places apart on both axes, along the wider gap. Places drawn over each other are alternatives (one shown at a
    // time) unless they only touch at a sliver, which is taken as side by side with no gap.
    std::vector<DesignOrder> across, down;
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            const QRect &A = design[a], &B = design[b];
            const int ox = std::min(A.x() + A.width(), B.x() + B.width()) - std::max(A.x(), B.x());
            const int oy = std::min(A.y() + A.height(), B.y() + B.height()) - std::max(A.y(), B.y());
            const bool aLeft = A.center().x() <= B.center().x(), aAbove = A.center().y() <= B.center().y();
            const DesignOrder h{int(aLeft ? a : b), int(aLeft ? b : a), std::max(0, -ox)};
            const DesignOrder v{int(aAbove ? a : b), int(aAbove ? b : a), std::max(0, -oy)};
            if (ox > 0 && oy > 0) {
                const bool sliverX = ox * 4 <= std::min(A.width(), B.width());
                const bool sliverY = oy * 4 <= std::min(A.height(), B.height());
                if (sliverX && (!sliverY || ox * B.height() <= oy * B.width()))
                    across.push_back(h);
                else if (sliverY)
                    down.push_back(v);
            } else if (oy > 0) {
                across.push_back(h);
            } else if (ox > 0) {
                down.push_back(v);
            } else if (-ox >= -oy) {
                across.push_back(h);
            } else {
                down.push_back(v);
            }
        }
    }

    // Positions: each place as far right (down) as the places before it push it, and never left of (above) its
    // design; places that share a designed left edge (top) keep sharing it.
    const auto solve = [n](const std::vector<DesignOrder> &orders, const std::vector<int> &start,
                           const std::vector<int> &extent) {
        std::vector<int> at(n, 0);
        std::vector<bool> done(n, false);
        std::vector<std::vector<DesignOrder>> before(n);
        for (const DesignOrder &o : orders)
            before[size_t(o.second)].push_back(o);
        std::map<int, std::vector<size_t>> edges;
        for (size_t i = 0; i < n; ++i)
            edges[start[i]].push_back(i);
        for (const auto &[edge, members] : edges) {
            int pos = edge;
            for (size_t i : members)
                for (const DesignOrder &o : before[i])
                    if (done[size_t(o.first)])
                        pos = std::max(pos, at[size_t(o.first)] + extent[size_t(o.first)] + o.gap);
            for (size_t i : members) {
                at[i] = pos;
                done[i] = true;
            }
        }
        return at;
    };
    std::vector<int> lefts(n), tops(n);
    for (size_t i = 0; i < n; ++i) {
        lefts[i] = design[i].x();
        tops[i] = design[i].y();
    }
    std::vector<int> x = solve(across, lefts, width);
    std::vector<int> y = solve(down, tops, height);

    // A group box's title may need more room than the design left above its controls.
    int shift = 0;
    if (const auto *box = qobject_cast<const QGroupBox *>(parentWidget())) {
        int top = INT_MAX;
        for (size_t i = 0; i < n; ++i)
            top = std::min(top, design[i].y());
        if (n > 0)
            shift = std::max(0, box->contentsMargins().top() - top);
    }

    int designRight = 0, designBottom = 0, right = 0, bottom = 0;
    m_places.assign(n, QRect());
    for (size_t i = 0; i < n; ++i) {
        m_places[i] = QRect(x[i], y[i] + shift, width[i], height[i]);
        designRight = std::max(designRight, design[i].x() + design[i].width());
        designBottom = std::max(designBottom, design[i].y() + design[i].height());
        right = std::max(right, m_places[i].x() + m_places[i].width());
        bottom = std::max(bottom, m_places[i].y() + m_places[i].height());
    }
    const int marginRight = m_inside.width() > 0 ? std::max(kDesignEdge, m_inside.width() - designRight) : kDesignEdge;
    const int marginBottom =
        m_inside.height() > 0 ? std::max(kDesignEdge, m_inside.height() - designBottom) : kDesignEdge;
    m_size = QSize(std::max(m_inside.width(), right + marginRight), std::max(m_inside.height(), bottom + marginBottom));
}
