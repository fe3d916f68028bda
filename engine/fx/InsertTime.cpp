// The insert types that play with time: STUTTER and TAPE STOP on the long
// lines, and ECHO and SPACE through the slot's own echo and reverb.

#include "engine/fx/InsertFrame.h"
#include "engine/EngineMath.h"

#include <algorithm>

namespace vell
{
namespace
{
// STUTTER slice lengths in beats, by LENGTH.
constexpr double stutterBeats[5] = { 1.0 / 16.0, 1.0 / 8.0, 1.0 / 4.0, 1.0 / 2.0, 1.0 };

// ECHO delays in beats, by TIME, shortest first.
constexpr double echoBeats[9] = { 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0, 2.0 / 3.0, 3.0 / 4.0, 1.0, 3.0 / 2.0, 2.0, 4.0 };

// The shortest stutter slice in samples.
constexpr int shortestSlice = 32;

// A knob 0..1 as an index 0..last, rounded half away from zero.
inline int knobIndex (float knob, int last) noexcept
{
    return std::clamp ((int) std::lround (knob * (float) last), 0, last);
}
} // namespace

// STUTTER: records a slice (the dry signal passes meanwhile), then plays it
// REPEAT + 1 times with short fades at its edges; the knobs and the tempo are
// read again at the start of each cycle.
void InsertFx::runStutter (const Block& block) noexcept
{
    const int longest = std::max ((int) longLeft.size() - 4, 1);

    runFrame<false> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                     {
                         if (stutterTotal <= 0 || stutterPos >= stutterTotal)
                         {
                             const double n = std::round (block.samplesPerBeat * stutterBeats[knobIndex (block.a, 4)]);
                             stutterSlice = n >= shortestSlice ? (int) std::min (n, (double) longest)
                                                               : std::min (shortestSlice, longest);
                             const int repeats = knobIndex (block.b, 7);
                             stutterTotal = (repeats + 2) * stutterSlice;
                             stutterPos = 0;
                         }

                         if (stutterPos < stutterSlice)
                         {
                             longLeft[(size_t) stutterPos] = dL;
                             longRight[(size_t) stutterPos] = dR;
                             guard += dL + dR;
                         }
                         else
                         {
                             const int k = stutterPos % stutterSlice;
                             const int edge = std::min (stutterSlice / 4, 64);
                             float gain = 1.0f;
                             if (k > stutterSlice - edge)
                                 gain = (float) (stutterSlice - k) / (float) edge;
                             else if (k < edge)
                                 gain = (float) k / (float) edge;
                             wL = longLeft[(size_t) k] * gain;
                             wR = longRight[(size_t) k] * gain;
                         }
                         ++stutterPos;
                     });
}

// TAPE STOP: the tape slows to a stop (or to any speed below 1) over 0.05..2 s;
// back at full speed it catches up with the input at up to 1.5x, then lets the
// dry signal through.
void InsertFx::runTapeStop (const Block& block) noexcept
{
    const int size = (int) longLeft.size();
    const double target = 1.0 - block.b;
    const double maxStep = 1.0 / ((0.05 + 1.95 * block.a) * sampleRate);
    const double catchUp = 1.0 / (0.15 * sampleRate);
    const bool released = target >= 0.999;

    runFrame<false> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                     {
                         tapeSpeed += std::clamp (target - tapeSpeed, -maxStep, maxStep);
                         longLeft[(size_t) tapeWrite] = dL;
                         longRight[(size_t) tapeWrite] = dR;
                         guard += dL + dR;

                         double distance = tapeWrite - tapeRead;
                         if (distance < 0.0)
                             distance += size;
                         double rate = tapeSpeed;
                         if (released && tapeSpeed >= 0.999)
                             rate = std::min (1.5, 1.0 + distance * catchUp);

                         if (released && distance < 2.0)
                         {
                             tapeRead = tapeWrite;
                         }
                         else if (distance > size - 8.0)
                         {
                             wL = wR = 0.0f;
                         }
                         else
                         {
                             const auto gain = (float) std::min (1.0, 4.0 * std::abs (rate));
                             double position = tapeWrite - std::max (distance, 1.0);
                             if (position < 0.0)
                                 position += size;
                             wL = brisanca::enginemath::cubicRead (longLeft.data(), size, position) * gain;
                             wR = brisanca::enginemath::cubicRead (longRight.data(), size, position) * gain;
                             tapeRead += rate;
                             if (tapeRead >= size)
                                 tapeRead -= size;
                         }
                         tapeWrite = tapeWrite + 1 >= size ? 0 : tapeWrite + 1;
                     });
}

// ECHO: the slot's own tape echo, ping-pong, in time with the tempo.
void InsertFx::runEcho (const Block& block, TapeEcho& effect) noexcept
{
    TapeEcho::Params p;
    p.delay = echoBeats[knobIndex (block.a, 8)] * block.samplesPerBeat;
    p.feedback = block.b;
    p.tone = 6000.0f;
    p.wow = 0.15f;
    p.pingPong = true;
    p.wet = 1.0f;
    p.type = (int) EchoType::tape;

    runAdded (block, [&] (const float* inL, const float* inR, float* outL, float* outR, int n)
              { effect.process (inL, inR, outL, outR, n, p); });
}

// SPACE: the slot's own hall, 0.3..20 s, its level eased as the decay grows.
void InsertFx::runSpace (const Block& block, SpaceReverb& effect) noexcept
{
    SpaceReverb::Params p;
    p.size = block.a;
    p.decay = 0.3f * std::pow (66.7f, block.b);
    p.damp = 0.4f;
    p.preDelayMs = 10.0f;
    p.wet = 1.0f / std::sqrt (1.0f + p.decay / 4.0f);
    p.type = (int) SpaceType::hall;

    runAdded (block, [&] (const float* inL, const float* inR, float* outL, float* outR, int n)
              { effect.process (inL, inR, outL, outR, n, p); });
}
} // namespace vell
