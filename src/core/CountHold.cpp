/*
 * Adds a share to a shared count when built and takes it off once, through release, when destroyed
 * or replaced by a move assignment, running the owner's callback after each change; a moved-from
 * holder keeps no pointer.
 */
#include "core/CountHold.h"

#include <utility>

CountHold::CountHold(int &count, int share, std::function<void()> changed)
    : m_count(&count), m_share(share), m_changed(std::move(changed))
{
    count += share;
    if (m_changed)
        m_changed();
}

CountHold::~CountHold() { release(); }

CountHold::CountHold(CountHold &&other) noexcept
    : m_count(std::exchange(other.m_count, nullptr)), m_share(other.m_share), m_changed(std::move(other.m_changed))
{
}

CountHold &CountHold::operator=(CountHold &&other) noexcept
{
    if (this != &other) {
        release();
        m_count = std::exchange(other.m_count, nullptr);
        m_share = other.m_share;
        m_changed = std::move(other.m_changed);
    }
    return *this;
}

void CountHold::release()
{
    // Clearing the pointer first makes a second release, or the destructor after it, do nothing.
    int *count = std::exchange(m_count, nullptr);
    if (!count)
        return;
    *count -= m_share;
    if (m_changed)
        m_changed();
}
