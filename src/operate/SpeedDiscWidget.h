#pragma once

#include <QWidget>

class ThrottleModel;

// The throttle's speed disc with its marks and the pointer that runs around it, drawn from the model's angle.
// Covers the speed frame's disc area; a released click on the disc and the pointer's own keys go to the model.
// Geometry: twips of the throttle window's speed frame, 15 to a pixel.
class SpeedDiscWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SpeedDiscWidget(ThrottleModel &model, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // The disc's top-left corner in this widget (pixels); a click at p is at (p - origin) * 15 twips on it.
    static QPoint discOrigin();

    const ThrottleModel &model() const { return m_model; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    ThrottleModel &m_model;
};
