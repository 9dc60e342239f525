// One window's share of a count that several windows change (the open-editor count: an editor adds one, a
// blocking dialog takes a thousand off). The share goes back when the holder releases it or is destroyed,
// whatever the order in which the holders go, and the owner's follow-up (the menu locks) runs then.
#pragma once

#include <functional>

class CountHold
{
public:
    CountHold() = default;
    CountHold(int &count, int share, std::function<void()> changed = {});
    ~CountHold();
    CountHold(CountHold &&other) noexcept;
    CountHold &operator=(CountHold &&other) noexcept;
    CountHold(const CountHold &) = delete;
    CountHold &operator=(const CountHold &) = delete;

    bool held() const { return m_count != nullptr; }
    // Gives the share back now; nothing when it has already gone back.
    void release();

private:
    int *m_count = nullptr;
    int m_share = 0;
    std::function<void()> m_changed;
};
