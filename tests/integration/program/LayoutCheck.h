// What a user sees of a window at the font they have: every visible control inside its window and its parent, no
// button, box or list covered by another control, every caption, label, box text and grid cell as wide as its text,
// and every grid either showing all of its rows or able to scroll to them. Each finding is one line naming the
// control, so that a failure says where to look.
#pragma once

#include "EveryPage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace layoutcheck {

inline QString nameOf(const QWidget *w)
{
    const QString name = w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName();
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + name;
}

// A control's text without its mnemonic marks, as it is drawn.
inline QString drawnText(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

inline QSize textSize(const QFontMetrics &fm, const QString &text)
{
    return fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, drawnText(text)).size();
}

// The parts Qt builds inside its own compound widgets (a spin box's editor, a combo box's list, a scroll area's
// bars) are laid out by Qt; the check looks at the widgets the program places.
inline bool isQtPart(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w; p && p != window; p = p->parentWidget()) {
        if (p->objectName().startsWith(QLatin1String("qt_")) && p != w)
            return true;
        if (p != w && (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p) ||
                       qobject_cast<const QTabBar *>(p) || qobject_cast<const QHeaderView *>(p) ||
                       qobject_cast<const QScrollBar *>(p)))
            return true;
    }
    return qobject_cast<const QScrollBar *>(w) || qobject_cast<const QHeaderView *>(w) ||
           qobject_cast<const QTabBar *>(w) || w->objectName().startsWith(QLatin1String("qt_"));
}

// The widget is the content of a scroll area's viewport (a scrolled page, a cell's editor): it may lie partly
// outside the viewport, which scrolls to it.
inline bool isScrolledContent(const QWidget *w)
{
    const QWidget *p = w->parentWidget();
    const auto *area = p ? qobject_cast<const QAbstractScrollArea *>(p->parentWidget()) : nullptr;
    return area && area->viewport() == p;
}

inline bool insideScrolledContent(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w; p && p != window; p = p->parentWidget())
        if (isScrolledContent(p))
            return true;
    return false;
}

// Whether `a` is painted over `b`: of the two children of their nearest common parent that hold them, the later
// one is on top.
inline bool paintedOver(const QWidget *a, const QWidget *b)
{
    QList<const QWidget *> chainA, chainB;
    for (const QWidget *p = a; p; p = p->parentWidget())
        chainA.prepend(p);
    for (const QWidget *p = b; p; p = p->parentWidget())
        chainB.prepend(p);
    int i = 0;
    while (i < chainA.size() && i < chainB.size() && chainA[i] == chainB[i])
        ++i;
    if (i == 0 || i >= chainA.size() || i >= chainB.size())
        return false; // one holds the other
    const QObjectList &siblings = chainA[i - 1]->children();
    return siblings.indexOf(const_cast<QWidget *>(chainA[i])) > siblings.indexOf(const_cast<QWidget *>(chainB[i]));
}

inline bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w);
}

// Labels that leave out the middle of a text too long for them, on purpose (the status bar's panels).
inline bool elidesOnPurpose(const QWidget *w) { return w->inherits("StatusPanelLabel"); }

inline void checkTextFits(const QWidget *w, QStringList &found)
{
    const QString name = nameOf(w);
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty())
            return;
        if (elidesOnPurpose(w)) {
            // It shows what does not fit with its middle left out: it must still have the room it asks for.
            if (l->minimumSizeHint().width() > l->width())
                found << name + QStringLiteral(": \"%1\" needs at least %2 px, has %3")
                                    .arg(l->text().left(40))
                                    .arg(l->minimumSizeHint().width())
                                    .arg(l->width());
            return;
        }
        const QSize hint = l->sizeHint();
        if (l->wordWrap()) {
            if (l->heightForWidth(l->width()) > l->height())
                found << name + QStringLiteral(": its text needs %1 px of height, has %2")
                                    .arg(l->heightForWidth(l->width()))
                                    .arg(l->height());
        } else if (hint.width() > l->width() || hint.height() > l->height()) {
            found << name + QStringLiteral(": \"%1\" needs %2x%3, has %4x%5")
                                .arg(l->text().left(40))
                                .arg(hint.width())
                                .arg(hint.height())
                                .arg(l->width())
                                .arg(l->height());
        }
        return;
    }
    if (const auto *b = qobject_cast<const QPushButton *>(w)) {
        if (b->text().isEmpty())
            return;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.features =
            b->autoDefault() || b->isDefault() ? QStyleOptionButton::AutoDefaultButton : QStyleOptionButton::None;
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        QSize need = textSize(b->fontMetrics(), b->text());
        if (!b->icon().isNull())
            need.rwidth() += b->iconSize().width() + 4;
        if (need.width() > room.width() || need.height() > room.height())
            found << name + QStringLiteral(": \"%1\" needs %2x%3, has %4x%5")
                                .arg(b->text())
                                .arg(need.width())
                                .arg(need.height())
                                .arg(room.width())
                                .arg(room.height());
        return;
    }
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w) ||
        qobject_cast<const QToolButton *>(w)) {
        const auto *b = static_cast<const QAbstractButton *>(w);
        if (b->text().isEmpty() || (qobject_cast<const QToolButton *>(w) &&
                                    static_cast<const QToolButton *>(w)->toolButtonStyle() == Qt::ToolButtonIconOnly))
            return;
        const QSize hint = b->sizeHint();
        if (hint.width() > b->width() || hint.height() > b->height())
            found << name + QStringLiteral(": \"%1\" needs %2x%3, has %4x%5")
                                .arg(b->text())
                                .arg(hint.width())
                                .arg(hint.height())
                                .arg(b->width())
                                .arg(b->height());
        return;
    }
    if (const auto *g = qobject_cast<const QGroupBox *>(w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const int title = textSize(g->fontMetrics(), g->title()).width();
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        if (!g->title().isEmpty() && (title > label.width() || label.right() > g->width()))
            found
                << name +
                       QStringLiteral(": title \"%1\" needs %2, has %3").arg(g->title()).arg(title).arg(label.width());
        return;
    }
    if (const auto *e = qobject_cast<const QLineEdit *>(w)) {
        if (isQtPart(w, w->window()))
            return;
        const int frame = e->hasFrame() ? 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
        const QMargins m = e->textMargins();
        const int room = e->width() - frame - m.left() - m.right() - 4; // the box keeps 2 px each side
        const int need = e->fontMetrics().horizontalAdvance(e->text());
        if (need > room)
            found << name + QStringLiteral(": \"%1\" needs %2, has %3").arg(e->text()).arg(need).arg(room);
        if (e->minimumSizeHint().height() > e->height())
            found << name + QStringLiteral(": needs %1 px of height, has %2")
                                .arg(e->minimumSizeHint().height())
                                .arg(e->height());
        return;
    }
    if (const auto *c = qobject_cast<const QComboBox *>(w)) {
        if (c->minimumSizeHint().height() > c->height())
            found << name + QStringLiteral(": needs %1 px of height, has %2")
                                .arg(c->minimumSizeHint().height())
                                .arg(c->height());
    }
}

// A grid's cells and the rows and columns it can show.
inline void checkGrid(const QTableView *t, QStringList &found)
{
    const QAbstractItemModel *model = t->model();
    if (!model)
        return;
    const QString name = nameOf(t);
    // The text's margin each side, and the pixel of the column the grid line takes.
    const int margin =
        2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1) + (t->showGrid() ? 1 : 0);
    int columnsWidth = t->verticalHeader()->isVisible() ? t->verticalHeader()->width() : 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (t->isColumnHidden(c))
            continue;
        columnsWidth += t->columnWidth(c);
        for (int r = 0; r < model->rowCount(); ++r) {
            if (t->isRowHidden(r))
                continue;
            const QModelIndex at = model->index(r, c);
            const QString text = at.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const QVariant font = at.data(Qt::FontRole);
            const QFontMetrics fm(font.isValid() ? font.value<QFont>() : t->font());
            const QSize need = textSize(fm, text);
            if (need.width() + margin > t->columnWidth(c) ||
                need.height() + (t->showGrid() ? 1 : 0) > t->rowHeight(r)) {
                found << name + QStringLiteral(": cell %1,%2 \"%3\" needs %4x%5, has %6x%7")
                                    .arg(r)
                                    .arg(c)
                                    .arg(text)
                                    .arg(need.width() + margin)
                                    .arg(need.height())
                                    .arg(t->columnWidth(c))
                                    .arg(t->rowHeight(r));
                return; // one cell is enough to name the grid
            }
        }
    }
    // Every column in sight: a grid is never scrolled sideways to reach its last column.
    if (columnsWidth > t->viewport()->width())
        found << name + QStringLiteral(": its columns need %1 px, it shows %2")
                            .arg(columnsWidth)
                            .arg(t->viewport()->width());
    int rowsHeight = 0;
    for (int r = 0; r < model->rowCount(); ++r)
        if (!t->isRowHidden(r))
            rowsHeight += t->rowHeight(r);
    if (rowsHeight > t->viewport()->height() && t->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        found << name + QStringLiteral(": its rows need %1 px, it shows %2 and cannot scroll")
                            .arg(rowsHeight)
                            .arg(t->viewport()->height());
}

// A list's columns at the width they open with: every cell's text and every caption as wide as its column. A cell
// with a picture or a check box holds more than its text and is left out.
inline void checkList(const QTreeView *t, QStringList &found)
{
    const QAbstractItemModel *model = t->model();
    if (!model)
        return;
    const QString name = nameOf(t);
    const int margin = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
    const QHeaderView *header = t->header();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (t->isColumnHidden(c))
            continue;
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        // A caption drawn with a picture beside it (the sort arrow) needs the room the header's style gives both.
        int needed = header->fontMetrics().horizontalAdvance(caption) + margin;
        const QIcon picture = model->headerData(c, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
        if (!picture.isNull()) {
            QStyleOptionHeader option;
            option.initFrom(header);
            option.orientation = Qt::Horizontal;
            option.section = c;
            option.text = caption;
            option.icon = picture;
            needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
        }
        if (header->isVisible() && header->sectionSize(c) < needed) {
            found << name + QStringLiteral(": column \"%1\" is %2 px, narrower than its caption")
                                .arg(caption)
                                .arg(header->sectionSize(c));
            return;
        }
        for (int r = 0; r < model->rowCount() && r < 1000; ++r) {
            const QModelIndex at = model->index(r, c);
            const QString text = at.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || at.data(Qt::DecorationRole).isValid() || at.data(Qt::CheckStateRole).isValid())
                continue;
            const QVariant font = at.data(Qt::FontRole);
            const QFontMetrics fm(font.isValid() ? font.value<QFont>() : t->font());
            if (fm.horizontalAdvance(text) + margin > t->columnWidth(c)) {
                found << name + QStringLiteral(": cell %1,%2 \"%3\" needs %4, has %5")
                                    .arg(r)
                                    .arg(c)
                                    .arg(text)
                                    .arg(fm.horizontalAdvance(text) + margin)
                                    .arg(t->columnWidth(c));
                return; // one cell is enough to name the list
            }
        }
    }
}

// Every finding for the window as it is shown now.
inline QStringList check(QWidget *window)
{
    QStringList found;
    const QRect windowRect = window->rect();
    QList<QWidget *> shown;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow() || isQtPart(w, window))
            continue;
        shown << w;
    }
    for (QWidget *w : shown) {
        const QString name = nameOf(w);
        const bool scrolled = insideScrolledContent(w, window);
        if (!scrolled) {
            const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
            if (!windowRect.contains(inWindow))
                found << name + QStringLiteral(": lies outside its window (%1,%2 %3x%4 in %5x%6)")
                                    .arg(inWindow.x())
                                    .arg(inWindow.y())
                                    .arg(inWindow.width())
                                    .arg(inWindow.height())
                                    .arg(windowRect.width())
                                    .arg(windowRect.height());
            else if (QWidget *p = w->parentWidget(); p && p != window && !p->rect().contains(w->geometry()))
                found << name + QStringLiteral(": lies outside its parent %1").arg(nameOf(p));
        }
        checkTextFits(w, found);
        if (const auto *t = qobject_cast<const QTableView *>(w))
            checkGrid(t, found);
        else if (const auto *l = qobject_cast<const QTreeView *>(w))
            checkList(l, found);
    }
    // A control that another control is painted over cannot be read or clicked where they meet.
    for (QWidget *c : shown) {
        if (!isControl(c) || insideScrolledContent(c, window))
            continue;
        const QRect cr(c->mapTo(window, QPoint(0, 0)), c->size());
        for (QWidget *o : shown) {
            if (o == c || c->isAncestorOf(o) || o->isAncestorOf(c) || insideScrolledContent(o, window))
                continue;
            const QRect orect(o->mapTo(window, QPoint(0, 0)), o->size());
            if (orect.intersects(cr) && paintedOver(o, c))
                found << nameOf(c) +
                             QStringLiteral(" (%1,%2 %3x%4) is covered by ")
                                 .arg(cr.x())
                                 .arg(cr.y())
                                 .arg(cr.width())
                                 .arg(cr.height()) +
                             nameOf(o) +
                             QStringLiteral(" (%1,%2 %3x%4)")
                                 .arg(orect.x())
                                 .arg(orect.y())
                                 .arg(orect.width())
                                 .arg(orect.height());
        }
    }
    // A page's text that another control lies over cannot be read there; a frame may lie over the empty part of
    // the page below its text.
    for (QWidget *c : shown) {
        const auto *page = qobject_cast<const QTextEdit *>(c);
        if (!page || insideScrolledContent(c, window))
            continue;
        const QWidget *viewport = page->viewport();
        const int textHeight = std::min(int(std::ceil(page->document()->size().height())), viewport->height());
        const QRect text(viewport->mapTo(window, QPoint(0, 0)), QSize(viewport->width(), textHeight));
        for (QWidget *o : shown) {
            if (o == c || c->isAncestorOf(o) || o->isAncestorOf(c) || insideScrolledContent(o, window))
                continue;
            const QRect orect(o->mapTo(window, QPoint(0, 0)), o->size());
            if (orect.intersects(text) && paintedOver(o, c)) {
                found << nameOf(c) + QStringLiteral(": its text (%1 px high) lies under ").arg(textHeight) + nameOf(o) +
                             QStringLiteral(" (top at %1 px into the page)").arg(orect.y() - text.y());
                break;
            }
        }
    }
    return found;
}

// The check of every page of the window: each tab of each tab widget is brought forward in turn.
inline QStringList checkAllPages(QWidget *window) { return onEveryPage<QTabWidget>(window, check); }

} // namespace layoutcheck
