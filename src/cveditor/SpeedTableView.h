// The sliders of a graphic speed-table editor: one track per value with a cursor whose height shows the
// value (its top 2100 - 7 x value twips), set by the mouse (the release point counts), the keys and the
// wheel. Red is plain, green the selected cursor, yellow a full-table step that matches its three-step CV.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class SpeedTableView : public QWidget
{
    Q_OBJECT
public:
    enum Picture { Red, Green, Yellow };
    // `full`: the 28-step table (narrow tracks, three-step marks); else the three-step table.
    SpeedTableView(int count, bool full, QWidget *parent = nullptr);

    int count() const { return int(m_tags.size()); }
    // The value text of slider k ("000".."255", or a plain number after Paste) and its value.
    QString tag(int k) const { return m_tags[size_t(k)]; }
    int value(int k) const { return m_tags[size_t(k)].toInt(); }
    int top(int k) const { return m_tops[size_t(k)]; }
    Picture picture(int k) const { return m_pics[size_t(k)]; }
    void setPicture(int k, Picture p);
    // Writes v into slider k: three-digit tag and tooltip, top from the value.
    void setValue(int k, int v);
    // A pasted value: plain text, top from the value.
    void setPlain(int k, int v);
    int current() const { return m_current; }
    // The cursor that has the focus (the view's focus stands for it).
    void focusCursor(int k);

    // A key on cursor k, as the keyboard and the wheel give it.
    void key(int k, int qtKey);
    // The wheel's key: Shift alone pages, anything else steps by one.
    static int wheelKey(int delta, Qt::KeyboardModifiers mods);

    // The working copy's value of slider k (Escape) and the three-step mark check of the full table.
    std::function<int(int k)> workingValue;
    std::function<bool(int k)> matchesThreeStep;

signals:
    // What the value box shows.
    void valueText(const QString &text);
    void focusGained();
    void focusLost();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    int trackLeft(int k) const;
    int trackWidth() const;
    int at(QPoint p) const;
    void select(int k);

    bool m_full;
    std::vector<QString> m_tags;
    std::vector<int> m_tops;
    std::vector<Picture> m_pics;
    int m_current = 0;
    int m_pressed = -1;
};
