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
// REPEAT + 1 times; the knobs and the tempo are read again at the start of
// each cycle. Each join crossfades over a few milliseconds from the read that
// ends into the one that starts: into the first repeat from the live input,
// into the later repeats and back into the live input from what the input
// went on with after the slice.
void InsertFx::runStutter (const Block& block) noexcept
{
    const int longest = std::max ((int) longLeft.size() - 4, 1);

    runFrame<false, KnobGlide::everyInterval> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                     {
                         if (stutterTotal <= 0 || stutterPos >= stutterTotal)
                         {
                             const bool playedBack = stutterTotal > 0;
                             const double n = std::round (block.samplesPerBeat * stutterBeats[knobIndex (knobA, 4)]);
                             stutterSlice = n >= shortestSlice ? (int) std::min (n, (double) longest)
                                                               : std::min (shortestSlice, longest);
                             const int repeats = knobIndex (knobB, 7);
                             stutterTotal = (repeats + 2) * stutterSlice;
                             stutterPos = 0;
                             // The continuation recorded last cycle holds stutterFade samples.
                             stutterHandOver = playedBack ? std::min (stutterFade, stutterSlice / 2) : 0;
                             stutterFade = std::min (joinFade, stutterSlice / 2);
                         }

                         if (stutterPos < stutterSlice)
                         {
                             const int k = stutterPos;
                             longLeft[(size_t) k] = dL;
                             longRight[(size_t) k] = dR;
                             guard += dL + dR;
                             if (k < stutterHandOver)
                             {
                                 const float g = insert::crossfadeIn (k, stutterHandOver);
                                 wL = dL * g + stutterTailLeft[(size_t) k] * (1.0f - g);
                                 wR = dR * g + stutterTailRight[(size_t) k] * (1.0f - g);
                             }
                         }
                         else
                         {
                             const int k = stutterPos % stutterSlice;
                             wL = longLeft[(size_t) k];
                             wR = longRight[(size_t) k];
                             if (k < stutterFade)
                             {
                                 float fromL, fromR;
                                 if (stutterPos < 2 * stutterSlice)
                                 {
                                     // The first repeat: the live input ends, and is
                                     // kept as the slice's continuation.
                                     fromL = stutterTailLeft[(size_t) k] = dL;
                                     fromR = stutterTailRight[(size_t) k] = dR;
                                     guard += dL + dR;
                                 }
                                 else
                                 {
                                     fromL = stutterTailLeft[(size_t) k];
                                     fromR = stutterTailRight[(size_t) k];
                                 }
                                 const float g = insert::crossfadeIn (k, stutterFade);
                                 wL = wL * g + fromL * (1.0f - g);
                                 wR = wR * g + fromR * (1.0f - g);
                             }
                         }
                         ++stutterPos;
                     });
}

// TAPE STOP: the tape slows to a stop (or to any speed below 1) over 0.05..2 s;
// back at full speed it catches up with the input at up to 1.5x, then lets the
// dry signal through. A head slower than the tape is lapped by the writer
// every line's length: before that it gives up for the newest tape. Where the
// read moves so (and where the dry signal takes over), the old head plays on
// for a few milliseconds, fading out as the new read fades in; where the tape
// starts to slow, the dry signal fades out so.
void InsertFx::runTapeStop (const Block& block) noexcept
{
    const int size = (int) longLeft.size();
    const double catchUp = 1.0 / (0.15 * sampleRate);
    const int fade = joinFade;
    const double lapDistance = size - 8.0 - fade;
    double target = 0.0, maxStep = 0.0;
    const auto settingsNow = [&]
    {
        target = 1.0 - knobB;
        maxStep = 1.0 / ((0.05 + 1.95 * knobA) * sampleRate);
    };
    settingsNow();

    // The distance of a position behind the writer, and the cubic read there.
    const auto behind = [&] (double position)
    {
        const double distance = tapeWrite - position;
        return distance < 0.0 ? distance + size : distance;
    };
    const auto readAt = [&] (double distance, float& l, float& r)
    {
        double position = tapeWrite - std::max (distance, 1.0);
        if (position < 0.0)
            position += size;
        l = brisanca::enginemath::cubicRead (longLeft.data(), size, position);
        r = brisanca::enginemath::cubicRead (longRight.data(), size, position);
    };
    const auto advance = [size] (double& position, double rate)
    {
        position += rate;
        if (position >= size)
            position -= size;
    };
    const auto leaveHead = [&]
    {
        tapeFadeFrom = tapeRead;
        tapeFadeLeft = fade;
        tapeFadeDry = false;
    };

    runFrame<false> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                     {
                         if (knobsMoved)
                             settingsNow();
                         const bool released = target >= 0.999;
                         tapeSpeed += std::clamp (target - tapeSpeed, -maxStep, maxStep);
                         longLeft[(size_t) tapeWrite] = dL;
                         longRight[(size_t) tapeWrite] = dR;
                         guard += dL + dR;

                         double distance = behind (tapeRead);
                         double rate = tapeSpeed;
                         if (released && tapeSpeed >= 0.999)
                             rate = std::min (1.5, 1.0 + distance * catchUp);
                         const auto gain = (float) std::min (1.0, 4.0 * std::abs (rate));

                         if (released && distance < 2.0)
                         {
                             if (! tapeCaughtUp)
                                 leaveHead();
                             tapeCaughtUp = true;
                             tapeRead = tapeWrite;
                         }
                         else
                         {
                             if (tapeCaughtUp)
                             {
                                 // Leaving the dry signal: it fades out as the head fades in.
                                 tapeFadeLeft = fade;
                                 tapeFadeDry = true;
                             }
                             tapeCaughtUp = false;
                             if (distance > lapDistance)
                             {
                                 leaveHead();
                                 tapeRead = tapeWrite;
                                 distance = 0.0;
                             }
                             readAt (distance, wL, wR);
                             wL *= gain;
                             wR *= gain;
                             advance (tapeRead, rate);
                         }

                         if (tapeFadeLeft > 0)
                         {
                             const float old = 1.0f - insert::crossfadeIn (fade - tapeFadeLeft, fade);
                             float oldL = dL, oldR = dR;
                             if (! tapeFadeDry)
                             {
                                 readAt (behind (tapeFadeFrom), oldL, oldR);
                                 oldL *= gain;
                                 oldR *= gain;
                                 advance (tapeFadeFrom, rate);
                             }
                             wL = wL * (1.0f - old) + oldL * old;
                             wR = wR * (1.0f - old) + oldR * old;
                             --tapeFadeLeft;
                         }
                         tapeWrite = tapeWrite + 1 >= size ? 0 : tapeWrite + 1;
                     });
}

// ECHO: the slot's own tape echo, ping-pong, in time with the tempo.
void InsertFx::runEcho (const Block& block, TapeEcho& effect) noexcept
{
    TapeEcho::Params p;
    p.tone = 6000.0f;
    p.wow = 0.15f;
    p.pingPong = true;
    p.wet = 1.0f;
    p.type = (int) EchoType::tape;

    runAdded (block, [&] (const float* inL, const float* inR, float* outL, float* outR, int n)
              {
                  p.delay = echoBeats[knobIndex (controlA, 8)] * block.samplesPerBeat;
                  p.feedback = controlB;
                  effect.process (inL, inR, outL, outR, n, p);
              });
}

// SPACE: the slot's own hall, 0.3..20 s, its level eased as the decay grows.
void InsertFx::runSpace (const Block& block, SpaceReverb& effect) noexcept
{
    SpaceReverb::Params p;
    p.damp = 0.4f;
    p.preDelayMs = 10.0f;
    p.type = (int) SpaceType::hall;

    runAdded (block, [&] (const float* inL, const float* inR, float* outL, float* outR, int n)
              {
                  p.size = controlA;
                  p.decay = 0.3f * std::pow (66.7f, controlB);
                  p.wet = 1.0f / std::sqrt (1.0f + p.decay / 4.0f);
                  effect.process (inL, inR, outL, outR, n, p);
              });
}
} // namespace vell
