// "Polls may run": the link's automatic cab and AIU scans pause while anyone holds the gate. Each holder keeps
// its own Hold and lets go of it (or is destroyed); the scans resume when the last hold is gone, so no window
// can end another's pause. A hold asked of the link is granted by its tick once no scan batch is running.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ManualClock;

class PollGate
{
public:
    // One pause of the polls, given back when released, moved from, or destroyed.
    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold() { release(); }

        void release();
        bool held() const { return !m_count.expired(); }
        explicit operator bool() const { return held(); }

    private:
        friend class PollGate;
        explicit Hold(const std::shared_ptr<int> &count);
        // Weak, so that a hold kept by a window that outlives the gate does no harm.
        std::weak_ptr<int> m_count;
    };

    using Granted = std::function<void(Hold)>;

    PollGate();
    PollGate(const PollGate &) = delete;
    PollGate &operator=(const PollGate &) = delete;

    bool pollsMayRun() const { return holders() == 0; }
    int holders() const { return *m_count; }

    // Pauses the polls at once (for a holder that does not need to wait for a running batch).
    Hold hold();

    // Asks for a hold that the link tick grants (`granted` is then called with it); the id withdraws the request.
    int request(Granted granted);
    void withdraw(int id);
    bool grantRequested() const { return !m_waiting.empty(); }
    // The link tick: every request waiting now is granted.
    void grantWaiting();

    // Asks for a hold and waits, bounded, with the event loop running, for the link tick to grant it. An empty
    // hold when it did not come in time.
    Hold waitForGrant(std::chrono::milliseconds limit, const std::function<bool()> &abort = {},
                      ManualClock *clock = nullptr);

    // A hold handed on to whoever gives it back later: a memory transfer carries the holds of those that
    // started it until it ends (only one runs at a time; a refused start gives the last one back), an
    // emergency stop keeps its hold until the station reports it cleared, and a stop the station never reports
    // (a Smart Booster's, made of loco stops alone) keeps it until the user resumes.
    enum class Carrier { Transfer, EmergencyStop, StopUntilResume };
    void handTo(Carrier carrier, Hold hold);
    Hold takeBack(Carrier carrier);
    // The carrier pauses the polls when it holds none yet (a transfer that leaves them paused when it ends).
    void keepHeld(Carrier carrier);
    void releaseCarried(Carrier carrier) { m_carried[std::size_t(carrier)].clear(); }
    void releaseTransfer() { releaseCarried(Carrier::Transfer); }

private:
    std::shared_ptr<int> m_count;
    std::map<int, Granted> m_waiting;
    int m_nextId = 1;
    std::array<std::vector<Hold>, 3> m_carried;
};
