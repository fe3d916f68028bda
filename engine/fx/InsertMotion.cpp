// The insert types that move or colour the signal through short lines,
// all-passes and oscillators: CHORUS, PHASER, FLANGER, RESONATOR and FREQ SHIFT.

#include "engine/fx/InsertFrame.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace vell
{
using insert::twoPiF;

namespace
{
// The two all-pass chains of the 90-degree pair behind FREQ SHIFT (squared
// coefficients of a ten-section IIR Hilbert transformer): the image lies at
// least 49 dB under the shifted tone from 20 Hz to 20 kHz at 44.1 to 96 kHz.
constexpr float shiftCoefficients[2][5] = {
    { 0.133387887f, 0.668018788f, 0.916750091f, 0.981469506f, 0.996352261f },
    { 0.415355306f, 0.829377599f, 0.960426778f, 0.991488487f, 0.998989627f },
};

// RESONATOR's damping: a linear-phase low-pass fitted to the magnitude of the
// one-pole y += 0.55 (x - y), so each overtone loses about what it would lose
// through that one-pole on each pass, while every frequency is delayed by the
// same dampingDelay samples and the loop's modes stay on the note's harmonics.
constexpr float dampingTaps[] = { 0.017234f, 0.017675f, 0.044420f, 0.131498f, 0.578346f,
                                  0.131498f, 0.044420f, 0.017675f, 0.017234f };
constexpr int dampingDelay = 4;

// The shortest loop RESONATOR's read allows: its newest tap lies at least a
// sample back (the slot at the write position is written after the read), and
// the interpolator's delay (at least a sample) and the damping's come on top.
constexpr double shortestResonatorPeriod = dampingDelay + 2.0;

// RESONATOR's read of its line for a loop `period` samples long: the damping
// and a four-tap Lagrange interpolation (a delay of 1..2 samples, held within
// a few thousandths of a sample up to a sixth of the rate) in one kernel over
// the whole-sample delays base, base + 1, ...
template <size_t taps>
void makeResonatorKernel (double period, std::array<float, taps>& kernel, int& base) noexcept
{
    static_assert (std::size (dampingTaps) + 3 == taps);
    const double beyondDamping = period - dampingDelay;
    base = (int) std::floor (beyondDamping) - 1;
    const double d = beyondDamping - base;
    const double lagrange[4] = { -(d - 1.0) * (d - 2.0) * (d - 3.0) / 6.0, d * (d - 2.0) * (d - 3.0) / 2.0,
                                 -d * (d - 1.0) * (d - 3.0) / 2.0, d * (d - 1.0) * (d - 2.0) / 6.0 };
    kernel.fill (0.0f);
    for (size_t j = 0; j < std::size (lagrange); ++j)
        for (size_t k = 0; k < std::size (dampingTaps); ++k)
            kernel[j + k] += (float) lagrange[j] * dampingTaps[k];
}

// A delay in samples that follows a knob: it takes its first value at once,
// then moves by at most a fifth of a sample per sample.
inline void slewTowards (double& delay, double target) noexcept
{
    constexpr double slew = 0.2;
    delay = delay < 0.0 ? target : delay + std::clamp (target - delay, -slew, slew);
}
} // namespace

// CHORUS: the fully delayed signal, its delay swinging around 14 ms (right a
// quarter cycle after left).
void InsertFx::runChorus (const Block& block) noexcept
{
    const double samplesPerMs = sampleRate / 1000.0;
    const auto centre = (float) (14.0 * samplesPerMs);

    runFrame<false> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                     {
                         if (settingsDue)
                             oscillatorStep = 0.05 * std::pow (100.0, (double) knobA) / sampleRate;
                         slewTowards (chorusDepth, (0.3 + 7.0 * knobB) * samplesPerMs);
                         const auto depth = (float) chorusDepth;
                         const float theta = twoPiF * (float) lfoPhase;
                         const float written = lineWriteGain();
                         shortLeft[(size_t) writeIndex] = dL * written;
                         shortRight[(size_t) writeIndex] = dR * written;
                         guard += dL + dR;
                         wL = readShort (shortLeft, centre + depth * std::sin (theta));
                         wR = readShort (shortRight, centre + depth * std::cos (theta));
                         lfoPhase = fraction (lfoPhase + oscillatorStep);
                     });
}

// PHASER: six first-order all-passes per side swept over 200..4000 Hz, with feedback up to 0.8.
void InsertFx::runPhaser (const Block& block) noexcept
{
    const float log20 = std::log (20.0f);
    const auto highest = (float) (0.45 * sampleRate);
    const auto piOverRate = (float) (twoPi * 0.5 / sampleRate);

    runFrame<true> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                    {
                        if (settingsDue)
                            oscillatorStep = 0.03 * std::pow (100.0, (double) knobA) / sampleRate;
                        const float feedback = 0.8f * knobB;
                        const float theta = twoPiF * (float) lfoPhase;
                        const float sweep[2] = { 0.5f + 0.5f * std::sin (theta), 0.5f + 0.5f * std::sin (theta + 0.7f) };
                        const float in[2] = { dL, dR };
                        float out[2];
                        for (int c = 0; c < 2; ++c)
                        {
                            const float f = std::min (200.0f * std::exp (sweep[c] * log20), highest);
                            const float t = std::tan (piOverRate * f);
                            const float k = (t - 1.0f) / (t + 1.0f);
                            float x = in[c] + feedback * phaserLast[c];
                            for (auto& s : phaserStates[c])
                            {
                                const float y = k * x + s;
                                s = x - k * y;
                                x = y;
                            }
                            phaserLast[c] = x;
                            out[c] = (in[c] + x) * 0.7f;
                        }
                        wL = out[0];
                        wR = out[1];
                        lfoPhase = fraction (lfoPhase + oscillatorStep);
                    });
}

// FLANGER: a 0.6..7.6 ms swept delay with feedback up to 0.88, mixed with the dry signal.
void InsertFx::runFlanger (const Block& block) noexcept
{
    const auto samplesPerMs = (float) (sampleRate / 1000.0);

    runFrame<true> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                    {
                        if (settingsDue)
                            oscillatorStep = 0.02 * std::pow (50.0, (double) knobA) / sampleRate;
                        const float feedback = 0.88f * knobB;
                        const float theta = twoPiF * (float) lfoPhase;
                        const float in[2] = { dL, dR };
                        const float offset[2] = { 0.0f, 0.5f };
                        const float fadeIn = lineWriteGain();
                        std::vector<float>* lines[2] = { &shortLeft, &shortRight };
                        float out[2];
                        for (int c = 0; c < 2; ++c)
                        {
                            const float written = (in[c] + feedback * flangerLast[c]) * fadeIn;
                            (*lines[c])[(size_t) writeIndex] = written;
                            guard += written;
                            const float delayMs = 0.6f + 3.5f * (1.0f + std::sin (theta + offset[c]));
                            flangerLast[c] = readShort (*lines[c], delayMs * samplesPerMs);
                            out[c] = (flangerLast[c] + in[c]) * 0.7f;
                        }
                        wL = out[0];
                        wR = out[1];
                        lfoPhase = fraction (lfoPhase + oscillatorStep);
                    });
}

// RESONATOR: a tuned feedback line per side (C1..C7 by A, the right side 0.12
// semitone higher), damped in its loop and saturated where it is written. The
// loop's length counts the damping's and the interpolator's delays, which are
// the same at every frequency, so the note and its overtones ring in tune at
// any rate. DC is blocked on the way in and on the way out, never inside
// the loop: a high-pass there would lead the lowest mode by atan (5 Hz / f)
// and ring a low note sharp against its overtones. The way-in blocker also
// keeps the loop's 0 Hz mode (a feedback line rings there too) from being fed.
void InsertFx::runResonator (const Block& block) noexcept
{
    const int size = (int) shortLeft.size();
    const double longest = std::max (size - (double) resonatorTaps, shortestResonatorPeriod);

    runFrame<true> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                    {
                        if (settingsDue)
                        {
                            const float note = 24.0f + 72.0f * knobA;
                            for (int c = 0; c < 2; ++c)
                            {
                                const double hz = 440.0 * std::pow (2.0, (note + 0.12 * c - 69.0) / 12.0);
                                resonatorTarget[(size_t) c] = std::clamp (sampleRate / hz, shortestResonatorPeriod, longest);
                            }
                        }
                        const float feedback = 0.5f + 0.49f * knobB;
                        const float in[2] = { dL, dR };
                        std::vector<float>* lines[2] = { &shortLeft, &shortRight };
                        float out[2];
                        for (int c = 0; c < 2; ++c)
                        {
                            auto& period = resonatorPeriod[(size_t) c];
                            const double before = period;
                            slewTowards (period, resonatorTarget[(size_t) c]);
                            if (period != before)
                                makeResonatorKernel (period, resonatorKernel[(size_t) c], resonatorBase[(size_t) c]);

                            const auto& line = *lines[c];
                            int at = writeIndex - resonatorBase[(size_t) c];
                            at = at < 0 ? at + size : at;
                            float damped = 0.0f;
                            for (const float tap : resonatorKernel[(size_t) c])
                            {
                                damped += tap * line[(size_t) at];
                                at = at == 0 ? size - 1 : at - 1;
                            }
                            const float x = resonatorDcIn[(size_t) c].process (in[c], dcPole);
                            const float v = x + feedback * damped;
                            const float written = sat (v);
                            (*lines[c])[(size_t) writeIndex] = written;
                            guard += written;
                            out[c] = 0.6f * resonatorDcOut[(size_t) c].process (v, dcPole);
                        }
                        wL = out[0];
                        wR = out[1];
                    });
}

// FREQ SHIFT: single-sideband shift by -1000..+1000 Hz through a 90-degree
// all-pass pair (chain B delayed by one sample), with feedback up to 0.75.
void InsertFx::runFreqShift (const Block& block) noexcept
{
    static_assert (std::size (shiftCoefficients[0]) == numShiftSections);
    runFrame<true> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                    {
                        const double step = (knobA - 0.5) * 2000.0 / sampleRate;
                        const float feedback = 0.75f * knobB;
                        const float angle = twoPiF * (float) shiftPhase;
                        const float cosine = std::cos (angle), sine = std::sin (angle);
                        const float in[2] = { dL, dR };
                        float out[2];
                        for (int c = 0; c < 2; ++c)
                        {
                            const float x = in[c] + feedback * shiftLast[c];
                            float chain[2];
                            for (int k = 0; k < 2; ++k)
                            {
                                float y = x;
                                for (int s = 0; s < numShiftSections; ++s)
                                {
                                    auto& st = shiftStates[(size_t) c][(size_t) k][(size_t) s];
                                    const float input = y;
                                    y = shiftCoefficients[k][s] * (input + st.y2) - st.x2;
                                    st.x2 = st.x1;
                                    st.x1 = input;
                                    st.y2 = st.y1;
                                    st.y1 = y;
                                }
                                chain[k] = y;
                            }
                            // Chain B, one sample late, lags chain A by a quarter cycle
                            // across the band: taking its sine part away moves the
                            // signal up by the shift and leaves no image below.
                            // A partial shifted onto 0 Hz would stand as an offset: DC is blocked.
                            out[c] = shiftDc[(size_t) c].process (cosine * chain[0] - sine * shiftDelayed[c], dcPole);
                            shiftDelayed[c] = chain[1];
                            shiftLast[c] = out[c];
                        }
                        wL = out[0];
                        wR = out[1];
                        shiftPhase = fraction (shiftPhase + step);
                    });
}
} // namespace vell
