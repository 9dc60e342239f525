/*
 * Keeps a row of slider tracks, each with a value tag, a cursor top in twips and a colour, held in
 * three parallel vectors indexed by slider. A mouse press picks a slider and recolours the row.
 * The release point sets the value through features::sliderRelease. Keys and wheel steps go
 * through key(), which changes the value and can move the current slider left or right. Focus
 * stands for the current slider: gaining it greens that cursor, and losing it turns the cursor red
 * or yellow and sends "===" to the value box. Geometry is kept in twips and divided by kTw to get
 * pixels.
 */
#include "cveditor/SpeedTableView.h"

#include "cveditor/DecoderFeatures.h"
#include "core/TextFormat.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

namespace {

// Twips per pixel of the view, and the track's top in the frame's twips.
constexpr int kTw = 10;
// Subtracted from a cursor top to get its y inside the view.
constexpr int kTrackTop = 180;
constexpr int kTrackHeight = 2220;
constexpr int kCursor = 150;


QColor colourOf(SpeedTableView::Picture p)
{
    switch (p) {
    case SpeedTableView::Green:
        return QColor(0, 170, 0);
    case SpeedTableView::Yellow:
        return QColor(235, 200, 0);
    default:
        return QColor(210, 0, 0);
    }
}

} // namespace

SpeedTableView::SpeedTableView(int count, bool full, QWidget *parent)
    : QWidget(parent), m_full(full), m_tags(size_t(count), QStringLiteral("000")),
      m_tops(size_t(count), features::sliderTop(0)), m_pics(size_t(count), Red)
{
    setFocusPolicy(Qt::StrongFocus);
    // Tracks sit side by side: 28 tracks of 150 twips give 28 × 150 / 10 = 420 pixels across, and
    // the height is 2220 / 10 = 222 pixels.
    setFixedSize(count * trackWidth() / kTw, kTrackHeight / kTw);
}

// Track width in twips: narrow for the full table, wide otherwise.
int SpeedTableView::trackWidth() const { return m_full ? 150 : 660; }
int SpeedTableView::trackLeft(int k) const { return k * trackWidth() / kTw; }

// Maps a pixel x back to a slider index: in the full table x = 47 gives 47 × 10 / 150 = 3. An
// index outside 0..count()-1 comes back as -1.
int SpeedTableView::at(QPoint p) const
{
    const int k = p.x() * kTw / trackWidth();
    return k >= 0 && k < count() ? k : -1;
}

void SpeedTableView::setPicture(int k, Picture p)
{
    // k must lie in 0..count()-1, since no setter checks it.
    m_pics[size_t(k)] = p;
    update();
}

void SpeedTableView::setValue(int k, int v)
{
    // Zero-padded to three digits, so 7 shows as "007".
    m_tags[size_t(k)] = TextFormat::Zeros(v, 3);
    m_tops[size_t(k)] = features::sliderTop(v);
    update();
}

void SpeedTableView::setPlain(int k, int v)
{
    // Unlike setValue, the tag is not padded, so value() still parses it.
    m_tags[size_t(k)] = QString::number(v);
    m_tops[size_t(k)] = features::sliderTop(v);
    update();
}

// m_current is set first because setFocus leads to focusInEvent, which selects m_current.
void SpeedTableView::focusCursor(int k)
{
    m_current = k;
    if (hasFocus())
        select(k);
    else
        setFocus(Qt::OtherFocusReason);
}

// Only greens k; the colours of the other cursors are left as they are.
void SpeedTableView::select(int k)
{
    m_current = k;
    setPicture(k, Green);
    emit valueText(tag(k));
}

int SpeedTableView::wheelKey(int delta, Qt::KeyboardModifiers mods)
{
    // Ctrl or Alt held together with Shift counts as not Shift alone, so the wheel then steps by
    // one.
    const bool shiftAlone = (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ShiftModifier;
    if (shiftAlone)
        return delta > 0 ? Qt::Key_PageUp : Qt::Key_PageDown;
    return delta > 0 ? Qt::Key_Up : Qt::Key_Down;
}

void SpeedTableView::key(int k, int qtKey)
{
    // The third argument is the working copy's value, or the slider's own value when no
    // workingValue is set.
    const int v = features::sliderKey(value(k), qtKey, workingValue ? workingValue(k) : value(k));
    int next = k;
    // At the first or last slider, Left or Right leaves next equal to k, so the cursor stays put.
    if (qtKey == Qt::Key_Left && k > 0)
        next = k - 1;
    else if (qtKey == Qt::Key_Right && k < count() - 1)
        next = k + 1;
    emit valueText(TextFormat::Zeros(v, 3));
    setValue(k, v);
    // In the full table, the edited cursor turns yellow when it matches its three-step mark and
    // green otherwise.
    if (m_full && matchesThreeStep)
        setPicture(k, matchesThreeStep(k) ? Yellow : Green);
    if (next != k) {
        // The slider being left turns red, unless it keeps a yellow three-step mark.
        if (!(m_full && picture(k) == Yellow))
            setPicture(k, Red);
        select(next);
    }
}

void SpeedTableView::keyPressEvent(QKeyEvent *event)
{
    // Tab and Backtab go to QWidget so focus can leave the view. Every other key goes to key() for
    // the current slider.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        QWidget::keyPressEvent(event);
        return;
    default:
        key(m_current, event->key());
    }
}

void SpeedTableView::mousePressEvent(QMouseEvent *event)
{
    // Stored so the release is applied to the pressed track, wherever the pointer has moved by
    // then.
    const int k = at(event->position().toPoint());
    m_pressed = k;
    if (k < 0)
        return;
    // Resets the whole row before greening the pressed cursor; m_current only follows on release,
    // through focusCursor.
    for (int i = 0; i < count(); ++i)
        m_pics[size_t(i)] = Red;
    if (m_full && matchesThreeStep)
        for (int i = 0; i < count(); ++i)
            if (matchesThreeStep(i))
                m_pics[size_t(i)] = Yellow;
    setPicture(k, Green);
    emit valueText(tag(k));
}

void SpeedTableView::mouseReleaseEvent(QMouseEvent *event)
{
    const int k = m_pressed;
    m_pressed = -1;
    if (k < 0)
        return;
    // Offset into the pressed track in twips. For a release at pixel 50 on track 3 of the full
    // table: (50 − 45) × 10 = 50, which is inside 0..150, so it counts.
    const double x = (event->position().x() - trackLeft(k)) * kTw;
    const int limit = m_full ? 150 : 630;
    if (!(x > 0 && x < limit))
        return;
    // The release height in twips gives both the new value and the cursor top.
    const features::Release r = features::sliderRelease(event->position().y() * kTw);
    emit valueText(TextFormat::Zeros(r.value, 3));
    m_tags[size_t(k)] = TextFormat::Zeros(r.value, 3);
    m_tops[size_t(k)] = r.top;
    focusCursor(k);
    update();
}

void SpeedTableView::wheelEvent(QWheelEvent *event)
{
    // Without focus the wheel goes on to the parent, for example to scroll.
    if (!hasFocus()) {
        QWidget::wheelEvent(event);
        return;
    }
    key(m_current, wheelKey(event->angleDelta().y(), event->modifiers()));
    event->accept();
}

void SpeedTableView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Greens the current cursor and shows its tag in the value box.
    select(m_current);
    emit focusGained();
}

void SpeedTableView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    const int k = m_current;
    // The cursor that loses focus keeps a yellow mark if it matches its three-step value, and
    // turns red otherwise.
    setPicture(k, m_full && matchesThreeStep && matchesThreeStep(k) ? Yellow : Red);
    emit valueText(QStringLiteral("==="));
    emit focusLost();
}

bool SpeedTableView::event(QEvent *event)
{
    // Over a track the tooltip shows its tag; elsewhere it is hidden. Returning true keeps QWidget
    // from handling the event.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int k = at(help->pos());
        if (k >= 0)
            QToolTip::showText(help->globalPos(), tag(k), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void SpeedTableView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(160, 160, 160));
    // Level lines through the cursor centres of 255, 127 and 0.
    for (int v : {255, 127, 0}) {
        // Same mapping as the cursors, taken at the middle of a cursor's height.
        const int y = (features::sliderTop(v) + kCursor / 2 - kTrackTop) / kTw;
        p.drawLine(0, y, width(), y);
    }
    const int w = trackWidth() / kTw;
    const int c = kCursor / kTw;
    for (int k = 0; k < count(); ++k) {
        const int x = trackLeft(k);
        // The full table draws a centre line only on odd tracks; the other table draws one on
        // every track.
        if (!m_full || k % 2 == 1)
            p.drawLine(x + w / 2, 0, x + w / 2, height());
        const int y = (m_tops[size_t(k)] - kTrackTop) / kTw;
        const QRect cursor(x + (w - c) / 2, y, c, c);
        p.fillRect(cursor, colourOf(m_pics[size_t(k)]));
        if (hasFocus() && k == m_current)
            p.drawRect(cursor.adjusted(-1, -1, 0, 0));
    }
}
