#pragma once

// A knob that scales the signal (a level, a send, a mix) moves smoothly across
// a sub-block: from the value the previous sub-block ended on to this one's,
// so a knob swept while notes sound never steps once per sub-block. The first
// sub-block after a reset starts at its own value.

namespace vell
{
struct KnobRamp
{
    float from = 0.0f; // the value before the first sample of the sub-block
    float to = 0.0f;   // the value at its last sample

    // Starts a sub-block of n samples heading for `target`.
    void begin (float target, int n) noexcept
    {
        from = started ? to : target;
        to = target;
        step = n > 0 ? (to - from) / (float) n : 0.0f;
        started = true;
    }

    // The value at sample i (0-based) of the sub-block.
    float at (int i) const noexcept { return from + step * (float) (i + 1); }

    // Whether any sample of the sub-block has a value above 0.
    bool above0() const noexcept { return from > 0.0f || to > 0.0f; }

    void reset() noexcept { started = false; }

private:
    float step = 0.0f;
    bool started = false;
};
} // namespace vell
