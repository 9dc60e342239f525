// Counts the message boxes open over a window. A box runs its own event loop inside the handler that asked it, so
// the window must outlive the box: a window that frees itself asks `whenNone` to do it once no box is open.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class OpenMessages : public QObject
{
    Q_OBJECT
public:
    // The count of `window`, made on first use and owned by it.
    static OpenMessages &of(QObject *window);

    bool any() const { return m_open > 0; }
    // Runs `act` now when no box is open, else right after the last open box has returned to its caller's handler
    // (which still runs on the window: `act` should only queue what frees it, as deleteLater does).
    void whenNone(std::function<void()> act);

    // Held while one box is open.
    class Hold
    {
    public:
        explicit Hold(OpenMessages &count);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        QPointer<OpenMessages> m_count;
    };

private:
    explicit OpenMessages(QObject *window);

    int m_open = 0;
    std::vector<std::function<void()>> m_waiting;
};
