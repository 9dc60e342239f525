// The layout of the windows whose controls have designed places: each control starts at its place and size in twips
// (15 to a pixel) and is made wider or taller only as far as its text needs at the user's font. Whatever lay to
// its right or below it in the design moves along by as much, controls that share a designed edge keep sharing it,
// and the window grows to hold them all, so that no control is clipped or covered whatever the font.
#pragma once

#include <QLayout>
#include <QRect>
#include <QString>

#include <vector>

class QTableView;

class DesignLayout : public QLayout
{
    Q_OBJECT
public:
    // `inside`: the container's designed inside in twips; empty: as large as its controls and their margins.
    explicit DesignLayout(QWidget *container, QSize inside = {});
    ~DesignLayout() override;

    // Puts `w` into the container at its designed place: left, top, width and height in twips.
    template <typename W>
    W *place(W *w, int left, int top, int width, int height)
    {
        add(w, QRect(left, top, width, height));
        return w;
    }
    // The layout of `container`, made for it (as large as its controls need) when it has none yet.
    static DesignLayout &of(QWidget *container);
    // Moves a control already placed to another designed place (twips).
    void setPlace(QWidget *w, int left, int top, int width, int height);
    // The inside of a window whose design gives its outside size (title bar and borders included), in twips.
    static QSize insideOf(QSize outside);
    // The smallest size at which `w` shows all of its text at its font (its own minimum size at least).
    static QSize neededSize(const QWidget *w);
    // A grid whose columns are at least their designed widths (twips, one per column) and as wide as their
    // widest text, and whose rows are as tall as its font needs; it is made wide enough to show every column and
    // tall enough to show `shownRows` rows (0: every row), scrolling down to the others. `widest`: the widest text a
    // cell will show later, when the cells are filled after this.
    static void fitGrid(QTableView *grid, const std::vector<int> &columnTwips, int rowTwips, int shownRows = 0,
                        const QString &widest = {});

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    struct Entry {
        QLayoutItem *item;
        QRect design; // pixels
    };
    void add(QWidget *w, const QRect &twips);
    void arrange() const;

    std::vector<Entry> m_entries;
    QSize m_inside; // pixels
    mutable std::vector<QRect> m_places;
    mutable QSize m_size;
};
