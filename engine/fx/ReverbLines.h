#pragma once

// The heart of SpaceReverb: eight modulated delay lines, each damped by a
// low-pass and scaled for the reverb time, mixed back into themselves through
// an eight-way butterfly with the input added, even lines to the left output,
// odd lines to the right. ReverbLines.cpp says how the lines are laid out.
//
// prepare() sizes the rings; run() never allocates.

#include "engine/SimdPath.h"

#include <vector>

namespace vell
{
class ReverbLines
{
public:
    static constexpr int numLines = 8;

    // The unmodulated length of each line at a size scale of 1, in ms.
    static constexpr double lineMs[numLines] = { 29.7, 37.1, 41.1, 43.7, 53.3, 59.1, 67.9, 73.1 };

    // What stays the same over one run.
    struct Settings
    {
        float low = 1.0f;            // damping low-pass coefficient
        float decayPerSample = 0.0f; // a line d samples long is scaled by exp (d x decayPerSample)
        double lfo1Depth[numLines] {}; // samples each line moves per unit of the first LFO
        double lfo2Depth[numLines] {}; // ... and of the second
    };

    // Sizes each ring for a size scale up to `largestScale` at `rate`, then resets. Allocates.
    void prepare (double rate, double largestScale);

    // Every ring, position and filter state to 0.
    void reset() noexcept;

    // Runs `count` samples: line j is read `scale[n] x its length + lfo1Depth[j]
    // x lfo1[n] + lfo2Depth[j] x lfo2[n]` samples back; input[n] is mixed in;
    // left[n] and right[n] are set to the sums of the even and odd lines times
    // 0.3. Returns a sum of what was written to the rings (not finite when the
    // state is not). Does nothing before prepare().
    float run (brisanca::SimdPath path, const Settings& settings, const float* input, const double* scale,
               const double* lfo1, const double* lfo2, float* left, float* right, int count) noexcept;

    // The sum of the low-pass states: not finite when one of them is not.
    float stateSum() const noexcept;

private:
    // Working state of the lines, side by side.
    struct alignas (64) Lanes
    {
        double plainDelay[numLines];  // scale x length, in samples
        double gainDelay[numLines];   // the plain delays plainGain is for
        double baseDelay[numLines];   // length at a size scale of 1, in samples
        double delayLimit[numLines];  // the longest delay a ring holds
        float plainGain[numLines];    // exp (gainDelay x decayPerSample)
        float lowState[numLines];
        int index[numLines];          // where each line writes next
        int size[numLines];
        int offset[numLines];         // where each ring starts in `rings`
        double gainScale;             // the scale and decay gainDelay and plainGain are for
        float gainDecay;
        double delayScale;            // the scale plainDelay is for
    };

    std::vector<float> rings;
    Lanes lanes {};
};
} // namespace vell
