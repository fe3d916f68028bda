// Grain playback for one voice: every active grain through the engine's inner
// loop (GrainPlayback.cpp), with the window of GRAIN SHAPE.

#include "engine/BrisancaEngine.h"
#include "engine/EngineMath.h"
#include "engine/GrainPlayback.h"

#include <algorithm>

namespace vell::brisanca
{
namespace
{
void playAll (BrisancaEngine::Voice& voice, SimdPath path, grainplayback::Shape shape, float* left, float* right,
              int count) noexcept
{
    for (auto& g : voice.grains)
    {
        if (! g.active)
            continue;

        if (g.sample != nullptr && ! g.sample->samples.empty())
        {
            // Stops at the stretch's end or the grain's, whichever comes first: with count 64,
            // start 10, length 100 and age 70, end is 40.
            const int end = std::min (count, g.start + (g.length - g.age));
            grainplayback::playGrain (path, shape, g, left, right, g.start, end);
        }
        else
        {
            // A grain with no sound to read is aged to its full length, so the test below frees
            // its slot.
            g.age = g.length;
        }

        if (g.age >= g.length)
            g.active = false;
        // The offset holds for one stretch only; a grain still running continues from sample 0 of
        // the next.
        g.start = 0;
    }
}
} // namespace

void BrisancaEngine::playGrains (Voice& voice, int count) noexcept
{
    float* left = voiceBuffer.getWritePointer (0);
    float* right = voiceBuffer.getWritePointer (1);

    // Truncated, not rounded: a modulated 1.9 is still soft. NaN becomes 0 and, like any value
    // outside 1 and 2, plays smooth.
    switch (enginemath::truncated (modulated[P::grain_shape]))
    {
        case 2:  playAll (voice, simdPath, grainplayback::Shape::tight, left, right, count); break;
        case 1:  playAll (voice, simdPath, grainplayback::Shape::soft, left, right, count); break;
        default: playAll (voice, simdPath, grainplayback::Shape::smooth, left, right, count); break;
    }
}
} // namespace vell::brisanca
