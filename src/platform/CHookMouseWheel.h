// Turns the mouse-wheel turns over one window into events: vertical (MouseWheel) and horizontal (MouseWheelH),
// with the delta (positive away from the user or to the right, 120 per notch), the modifier keys (1 Shift,
// 2 Ctrl, 4 Alt), the mouse buttons (1 left, 2 right, 4 middle) and the pointer's screen position. A handler
// that sets `cancel` keeps the turn from the window. Attached to nothing, or disabled, it lets every turn pass.
#pragma once

#include <QObject>
#include <QPointer>

class CHookMouseWheel : public QObject
{
    Q_OBJECT
public:
    explicit CHookMouseWheel(QObject *parent = nullptr);
    ~CHookMouseWheel() override;

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Detaches from the current window, then attaches to `window` (nullptr detaches only).
    void setWindow(QObject *window);
    QObject *window() const { return m_window.data(); }

    static int WordHi(qint32 value) { return static_cast<qint16>((static_cast<quint32>(value) >> 16) & 0xFFFF); }
    static int WordLo(qint32 value) { return static_cast<qint16>(static_cast<quint32>(value) & 0xFFFF); }
    static int ScrollLines();

signals:
    void MouseWheel(QObject *window, int delta, int shift, int button, int x, int y, bool *cancel);
    void MouseWheelH(QObject *window, int delta, int shift, int button, int x, int y, bool *cancel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QObject> m_window;
    bool m_enabled = true;
};
