// One kind of memory transfer run on the engine's frame. The engine runs one job at a time: the job that
// started last, until it no longer runs and no command of its is in flight.
#pragma once

class MemoryJob
{
public:
    virtual ~MemoryJob() = default;

    // Whether the job still runs. A job the link's schedule ended meanwhile (its flag cleared) takes no more
    // replies: the one in flight is dropped when it comes.
    virtual bool running() const = 0;
    // One reply to the command in flight, or its absence (an incomplete reply).
    virtual void step() = 0;

protected:
    MemoryJob() = default;
    MemoryJob(const MemoryJob &) = delete;
    MemoryJob &operator=(const MemoryJob &) = delete;
};
