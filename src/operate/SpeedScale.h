#pragma once

#include "nce/Protocol.h"

#include <cstdint>

// How a throttle's speed steps map onto the NCE speed command. The dial's top step and the command's data
// byte come from this one object, so that the highest step the dial can reach still fits in seven bits.
class SpeedScale
{
public:
    // 128 gives 126 usable steps on the 128-step command; 14 and 28 use the 28-step command's 0..127 scale.
    // Any other count is taken as 28.
    static SpeedScale forSpeedSteps(int speedSteps);

    int speedSteps() const { return m_steps; }
    int maxStep() const { return m_steps == 128 ? 126 : m_steps; }

    // The data byte for a speed step; steps above the top step are sent as the top step.
    std::uint8_t dataByte(int step) const;
    nce::LocoOp op(bool forward) const;

private:
    explicit SpeedScale(int steps) : m_steps(steps) {}
    int m_steps;
};
