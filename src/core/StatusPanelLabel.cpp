#include "core/StatusPanelLabel.h"

#include <QPainter>

#include <algorithm>

StatusPanelLabel::StatusPanelLabel(const QString &text, QWidget *parent) : QLabel(text, parent) { setToolTip(text); }

void StatusPanelLabel::setPanelText(const QString &text)
{
    setText(text);
    setToolTip(text);
}

QString StatusPanelLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize StatusPanelLabel::minimumSizeHint() const
{
    // A short text (a count, the connection) is always shown whole; a long one (the list's path) may lose its
    // middle in a narrow panel.
    const int whole = QLabel::sizeHint().width();
    return {std::min(whole, fontMetrics().averageCharWidth() * 20), QLabel::minimumSizeHint().height()};
}

void StatusPanelLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()), shownText());
}
