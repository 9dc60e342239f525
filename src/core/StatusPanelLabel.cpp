#include "core/StatusPanelLabel.h"

#include <QPainter>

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
    // A panel may be narrower than its text: the text then loses its middle.
    return {fontMetrics().horizontalAdvance(QStringLiteral("M...M")), QLabel::minimumSizeHint().height()};
}

void StatusPanelLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()), shownText());
}
