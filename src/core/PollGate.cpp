#include "core/PollGate.h"

#include "platform/BoundedWait.h"

#include <optional>
#include <utility>

PollGate::Hold::Hold(const std::shared_ptr<int> &count) : m_count(count) { ++*count; }

PollGate::Hold::Hold(Hold &&other) noexcept : m_count(std::exchange(other.m_count, {})) {}

PollGate::Hold &PollGate::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        release();
        m_count = std::exchange(other.m_count, {});
    }
    return *this;
}

void PollGate::Hold::release()
{
    if (auto count = m_count.lock())
        --*count;
    m_count.reset();
}

PollGate::PollGate() : m_count(std::make_shared<int>(0)) {}

PollGate::Hold PollGate::hold() { return Hold(m_count); }

int PollGate::request(Granted granted)
{
    const int id = m_nextId++;
    m_waiting.emplace(id, std::move(granted));
    return id;
}

void PollGate::withdraw(int id) { m_waiting.erase(id); }

void PollGate::grantWaiting()
{
    // A granted holder may ask again from its callback: only those waiting now are served.
    auto waiting = std::exchange(m_waiting, {});
    for (auto &[id, granted] : waiting)
        if (granted)
            granted(hold());
}

PollGate::Hold PollGate::waitForGrant(std::chrono::milliseconds limit, const std::function<bool()> &abort,
                                      ManualClock *clock)
{
    auto got = std::make_shared<std::optional<Hold>>();
    const int id = request([got](Hold h) { *got = std::move(h); });
    BoundedWait::until([got] { return got->has_value(); }, limit, abort, clock);
    withdraw(id);
    return got->has_value() ? std::move(**got) : Hold{};
}

void PollGate::handTo(Carrier carrier, Hold hold)
{
    if (hold)
        m_carried[std::size_t(carrier)].push_back(std::move(hold));
}

PollGate::Hold PollGate::takeBack(Carrier carrier)
{
    auto &holds = m_carried[std::size_t(carrier)];
    if (holds.empty())
        return {};
    Hold last = std::move(holds.back());
    holds.pop_back();
    return last;
}

void PollGate::keepHeld(Carrier carrier)
{
    if (m_carried[std::size_t(carrier)].empty())
        m_carried[std::size_t(carrier)].push_back(hold());
}
