// The text of one status-bar panel. A text wider than its panel loses its middle, not its end, so that what
// matters at the end (the " @" of an unsaved item list) stays in sight; the whole text is the tooltip.
#pragma once

#include <QLabel>

class StatusPanelLabel : public QLabel
{
    Q_OBJECT
public:
    explicit StatusPanelLabel(const QString &text, QWidget *parent = nullptr);

    void setPanelText(const QString &text);
    // The text as drawn at the label's present width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
