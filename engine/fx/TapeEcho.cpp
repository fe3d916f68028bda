/*
 * Keeps a stereo pair of circular delay lines in a feedback loop and adds what it reads from them
 * to the caller's outputs. The lines must be sized by prepare() first, because process() returns
 * at once while they are empty. Each process() call turns its settings into coefficients once,
 * then for each sample reads behind the write position, filters and shapes the result, and writes
 * it back with the input. Phases, filter states and the gliding delay carry over between calls, so
 * consecutive blocks join up. forSection() turns knob values into the Params that process() takes.
 */
#include "engine/fx/TapeEcho.h"

#include "engine/EngineMath.h"
#include "engine/Tempo.h"
#include "engine/fx/Shaping.h"
#include "engine/fx/SineRotor.h"

#include <algorithm>
#include <cmath>

namespace vell
{
using brisanca::enginemath::cubicRead;

void TapeEcho::prepare (double rate)
{
    sampleRate = effectRate (rate);
    const auto size = (size_t) (4.0 * sampleRate) + 16;
    lineLeft.assign (size, 0.0f);
    lineRight.assign (size, 0.0f);
    clearState();
}

void TapeEcho::reset() noexcept
{
    std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill (lineRight.begin(), lineRight.end(), 0.0f);
    clearState();
}

// Shared by prepare() and reset(), which zero the lines themselves. The delay of 0 makes the next
// block start at its target instead of gliding there; lastType is left alone.
void TapeEcho::clearState() noexcept
{
    writeIndex = 0;
    smoothedDelay = 0.0;
    wowPhase = flutterPhase = 0.0;
    toneLeft = toneRight = 0.0f;
    lowCutLeft = lowCutRight = 0.0f;
    tone2Left = tone2Right = 0.0f;
    reversePhase = 0.0;
}

void TapeEcho::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                        int numSamples, const Params& params) noexcept
{
    if (lineLeft.empty() || numSamples <= 0)
        return;

    // A new character starts from silence: the old tail would sound wrong through it.
    const int type = limit (params.type, 0, 3);
    if (type != lastType)
    {
        lastType = type;
        reset();
    }

    const bool digital = type == (int) EchoType::digital;
    const bool bucket = type == (int) EchoType::bucket;
    const bool reverse = type == (int) EchoType::reverse;

    const int size = (int) lineLeft.size();
    // REVERSE heads look back up to twice the delay, so its limit is half the line. At 44100 Hz
    // the size is 176416 and the limit 88200, which puts the furthest read near 176401, still
    // inside the line.
    const double longest = reverse ? 0.5 * size - 8.0 : size - 8.0;
    const double target = limit (params.delay, 1.0, longest);
    // Must follow the type check, since a reset there puts the delay back to 0. The target is at
    // least 1, so 0 can't be a real delay.
    if (smoothedDelay <= 0.0)
        smoothedDelay = target;

    const auto glide = (double) onePoleTime (digital ? 0.01 : 0.12, sampleRate);
    float toneHz = bucket ? std::min (params.tone, 3000.0f) : params.tone;
    toneHz = limit (toneHz, 200.0f, 16000.0f);
    const float toneC = onePoleCorner (toneHz, sampleRate);
    const float lowCutC = onePoleCorner (digital ? 30.0 : (bucket ? 140.0 : 90.0), sampleRate);
    const float wow = limit (params.wow, 0.0f, 1.0f);
    const double md = digital || reverse ? 0.0 : (bucket ? 0.35 * wow : (double) wow);
    const float drive = bucket ? 1.8f : 1.1f;
    const float gain = limit (params.feedback, 0.0f, 1.05f);
    // Above a gain of 1 the loop would grow until it hit the clamp, so DIGITAL then uses the soft
    // clipper as well.
    const bool hardLimit = digital && gain <= 1.0f;
    const double wowStep = (bucket ? 0.9 : 0.55) / sampleRate;
    const double flutterStep = 6.3 / sampleRate;
    const double wowDepth = 0.0035 * sampleRate, flutterDepth = 0.0006 * sampleRate;
    const double furthest = size - 8.0;
    const float wet = params.wet;

    float guard = 0.0f; // sums what enters the lines, so one check finds a NaN or infinity

    // Wow and flutter by rotation over a block; one-sample calls take std::sin.
    const bool rotate = md > 0.0 && numSamples >= SineRotor::shortestBlock;
    SineRotor wowSine, flutterSine;
    if (rotate)
    {
        wowSine.start (wowPhase, wowStep);
        flutterSine.start (flutterPhase, flutterStep);
    }

    for (int n = 0; n < numSamples; ++n)
    {
        const float inL = inLeft != nullptr ? inLeft[n] : 0.0f;
        const float inR = inRight != nullptr ? inRight[n] : 0.0f;

        smoothedDelay += (target - smoothedDelay) * glide;

        float readL = 0.0f, readR = 0.0f;
        if (! reverse)
        {
            double d = smoothedDelay;
            if (rotate)
                d += md * (wowDepth * wowSine.value() + flutterDepth * flutterSine.value());
            else if (md > 0.0)
                d += md * (wowDepth * std::sin (twoPi * wowPhase) + flutterDepth * std::sin (twoPi * flutterPhase));
            // Limited after the modulation: at 44100 Hz full wow and flutter swing about 181
            // samples, more than a short delay holds. An offset of 0 would reach the slot not yet
            // overwritten, the oldest sample.
            d = limit (d, 1.0, furthest);
            double pos = writeIndex - d;
            if (pos < 0.0)
                pos += size;
            readL = cubicRead (lineLeft.data(), size, pos);
            readR = cubicRead (lineRight.data(), size, pos);
        }
        else
        {
            // At a delay of 1 the phase step 1 / w would be a whole turn and the heads would stand
            // still, hence the floor.
            const double w = std::max (smoothedDelay, 64.0);
            for (int head = 0; head < 2; ++head)
            {
                const double p = fraction (reversePhase + 0.5 * head);
                // The offset grows by two samples while the write position moves on one, so the
                // head steps back one sample at a time.
                const double offset = limit (p * 2.0 * w + 1.0, 1.0, furthest);
                // The two weights add up to 1 (p = 0.25 and 0.75 give 0.5 each), and a head is
                // silent when its phase wraps and its position jumps.
                const auto weight = (float) (1.0 - std::abs (2.0 * p - 1.0));
                double pos = writeIndex - offset;
                if (pos < 0.0)
                    pos += size;
                readL += weight * cubicRead (lineLeft.data(), size, pos);
                readR += weight * cubicRead (lineRight.data(), size, pos);
            }
            reversePhase = fraction (reversePhase + 1.0 / w);
        }

        // Loop filtering: tone low-pass (twice for BUCKET), then the low-cut.
        toneLeft += (readL - toneLeft) * toneC;
        toneRight += (readR - toneRight) * toneC;
        float xL = toneLeft, xR = toneRight;
        if (bucket)
        {
            tone2Left += (xL - tone2Left) * toneC;
            tone2Right += (xR - tone2Right) * toneC;
            xL = tone2Left;
            xR = tone2Right;
        }
        lowCutLeft += (xL - lowCutLeft) * lowCutC;
        lowCutRight += (xR - lowCutRight) * lowCutC;
        // Subtracting the slow low-pass leaves a high-pass, so DC doesn't build up in the loop.
        const float filteredL = xL - lowCutLeft;
        const float filteredR = xR - lowCutRight;

        // Loop shaping. std::clamp lets a NaN through so that the check below sees it.
        const float eL = gain * filteredL, eR = gain * filteredR;
        float fbL, fbR;
        if (hardLimit)
        {
            fbL = std::clamp (eL, -2.0f, 2.0f);
            fbR = std::clamp (eR, -2.0f, 2.0f);
        }
        else
        {
            // Dividing by the drive keeps quiet signals at unity and caps the feedback at 1 /
            // drive, about 0.91 or 0.56 for BUCKET.
            fbL = sat (eL * drive) / drive;
            fbR = sat (eR * drive) / drive;
        }

        float writeL, writeR;
        if (params.pingPong)
        {
            // Both inputs enter on the left only; the right line is fed just by the left's
            // feedback, so repeats alternate sides.
            writeL = (inL + inR) * 0.5f + fbR;
            writeR = fbL;
        }
        else
        {
            writeL = inL + fbL;
            writeR = inR + fbR;
        }
        lineLeft[(size_t) writeIndex] = writeL;
        lineRight[(size_t) writeIndex] = writeR;
        guard += writeL + writeR;

        outLeft[n] += wet * (bucket ? filteredL : readL);
        outRight[n] += wet * (bucket ? filteredR : readR);

        writeIndex = writeIndex + 1 >= size ? 0 : writeIndex + 1;
        // Advanced even while the rotors run, because the next block starts its rotors from these
        // phases.
        wowPhase = fraction (wowPhase + wowStep);
        flutterPhase = fraction (flutterPhase + flutterStep);
        if (rotate)
        {
            wowSine.advance();
            flutterSine.advance();
        }
    }

    // One bad sample must not silence the echo for good: clear it all.
    guard += toneLeft + toneRight + tone2Left + tone2Right + lowCutLeft + lowCutRight;
    if (! std::isfinite (guard) || ! std::isfinite (smoothedDelay))
        reset();
}

TapeEcho::Params TapeEcho::forSection (float mix, double beats, float feedback, float tone, float wow, float type,
                                       double bpm, double sampleRate) noexcept
{
    Params p;
    // With half a second per beat, one beat at 48000 Hz is 24000 samples. Overlong delays are
    // limited in process().
    p.delay = beats * vell::secondsPerBeat (bpm) * effectRate (sampleRate);
    p.feedback = feedback;
    p.tone = 500.0f * std::pow (24.0f, tone);
    p.wow = wow;
    p.pingPong = false;
    p.wet = mix;
    p.type = (int) std::lround (type);
    return p;
}
} // namespace vell
