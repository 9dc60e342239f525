// A turn at the station's memory, held by a window that moves its memory pointer or reads its memory past the
// engines' jobs (the memory dump, the raw command window, a programming-track run). Only one turn exists at a
// time and no transfer starts while it is held; it goes back when released, moved from, or destroyed.
#pragma once

#include <functional>
#include <memory>

class MemoryTurn
{
public:
    MemoryTurn() = default;
    MemoryTurn(MemoryTurn &&) noexcept = default;
    MemoryTurn &operator=(MemoryTurn &&other) noexcept
    {
        if (this != &other) {
            release();
            m_token = std::move(other.m_token);
        }
        return *this;
    }
    MemoryTurn(const MemoryTurn &) = delete;
    MemoryTurn &operator=(const MemoryTurn &) = delete;
    ~MemoryTurn() { release(); }

    void release() { m_token.reset(); }
    bool held() const { return m_token != nullptr; }
    explicit operator bool() const { return held(); }

private:
    friend class LinkController;
    // `ended` runs once, when the turn goes back.
    explicit MemoryTurn(std::function<void()> ended) : m_token(std::make_shared<Ended>(std::move(ended))) {}
    struct Ended {
        explicit Ended(std::function<void()> f) : fn(std::move(f)) {}
        ~Ended()
        {
            if (fn)
                fn();
        }
        Ended(const Ended &) = delete;
        Ended &operator=(const Ended &) = delete;
        std::function<void()> fn;
    };
    std::shared_ptr<Ended> m_token;
};
