// What each sub-block settles before the voices render: the wind moving the
// DIP targets, the mod wheel, the read head (SCAN, FREEZE), the voices' own
// travel through the window (CHOP MOVE at the WARP ratio) and the shared gust.

#include "engine/BrisancaEngine.h"
#include "engine/EngineMath.h"
#include "engine/fx/Shaping.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
using enginemath::nearest;
using enginemath::truncated;

namespace
{
// Moves a plain value by `amount` of its normalised range (skew included), clamped to the range.
float moveInRange (int index, float plain, float amount) noexcept
{
    // Amount is added in normalised space: on a linear 0 to 10 range, 4 moved by 0.25 becomes 0.4
    // + 0.25 = 0.65, so 6.5.
    const auto& range = getRange (index);
    const float clamped = std::clamp (plain, range.start, range.end);
    return range.convertFrom0to1 (std::clamp (range.convertTo0to1 (clamped) + amount, 0.0f, 1.0f));
}
} // namespace

void BrisancaEngine::applyWind (int n, double bpm, const Transport& transport) noexcept
{
    const int shape = truncated (params[P::ramp_shape]);
    // Leaving here keeps the phase and lane state, so a shape chosen later carries on from them.
    if (shape == 0)
    {
        rampValue.store (0.0f);
        return;
    }

    const double period = rampBeats[std::clamp (truncated (params[P::ramp_rate]), 0, 8)];
    const double previousPhase = windPhase;
    // A host position that is not a number counts as a stopped transport.
    const bool followHost = transport.isPlaying && std::isfinite (transport.ppqPosition);
    // Free running adds this block's share of a period: at 120 bpm, 48 kHz and 4 beats a period is
    // 96000 samples, so 480 samples add 0.005.
    const double phase = followHost ? transport.ppqPosition / period
                                             : previousPhase + n / (period * sampleRate * 60.0 / bpm);
    windPhase = fraction (phase);

    // A phase lower than the last one means a new cycle; a host jumping backwards counts as one
    // too.
    if (! windStarted || windPhase < previousPhase)
    {
        // Must come before the draws below: lane 0's glide in case 6 then starts at the value the
        // last cycle was heading for.
        for (auto& lane : windLanes)
            lane.previous = lane.next;
        windLanes[0].next = rng.nextFloat();
        windLanes[0].hold = rng.nextFloat();
        windLanes[1].next = rng.nextFloat();
        windLanes[1].hold = rng.nextFloat();
        windStarted = true;
    }

    const double lanePhases[2] = { windPhase, fraction (windPhase + 0.25) };
    // One-pole coefficient with a 12 ms time constant, derived from n so the smoothing speed
    // doesn't depend on block size; it rounds off jumps such as case 2 falling from 1 to 0.
    const float a = std::exp ((float) n / ((float) sampleRate * -0.012f));

    for (int l = 0; l < 2; ++l)
    {
        auto& lane = windLanes[l];
        const auto x = (float) lanePhases[l];
        float value = 0.0f;

        switch (shape)
        {
            case 1: value = x < 0.5f ? 2.0f * x : 2.0f - 2.0f * x; break;
            case 2: value = x; break;
            case 3: value = 1.0f - x; break;
            case 4: value = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * x); break;
            case 5: value = lane.hold; break;
            // Smoothstep from previous to next, flat at both ends; x = 0.5 gives a weight of 2 *
            // 0.25 = 0.5.
            case 6: value = lane.previous + (lane.next - lane.previous) * (3.0f - 2.0f * x) * x * x; break;
            default: break;
        }

        lane.smoothed += (value - lane.smoothed) * (1.0f - a);
    }

    rampValue.store (windLanes[0].smoothed);

    for (int dip = 1; dip <= 18; ++dip)
    {
        const int row = dipSwitchRow (dip);
        if (params[row] < 0.5f)
            continue;

        const int target = dipTargets[dip - 1];
        const float wind = target == P::shore_y ? windLanes[1].smoothed : windLanes[0].smoothed;
        // Starts from the modulated value, not the parameter, so switches sharing a target add up,
        // clamped after each one. The row after the switch holds its depth.
        modulated[target] = moveInRange (target, modulated[target], wind * params[row + 1]);
    }
}

void BrisancaEngine::applyWheel() noexcept
{
    constexpr int wheelTargets[9] = { -1, P::spray, P::grain_size, P::grain_density, P::grain_scatter,
                                      P::position, P::grain_pitch, P::echo_mix, P::space_mix };
    const int choice = nearest (params[P::wheel_target]);

    // Also keeps the -1 placeholder at index 0 from being used as a parameter index.
    if (choice <= 0 || choice > 8 || wheel <= 0.0f)
        return;

    // Pitch moves in plain units instead of normalised ones: 18 with the wheel at 0.5 gives 24,
    // and a full wheel is held at 24 too.
    if (choice == 6)
        modulated[P::grain_pitch] = std::clamp (modulated[P::grain_pitch] + 12.0f * wheel, -24.0f, 24.0f);
    else
        modulated[wheelTargets[choice]] = moveInRange (wheelTargets[choice], modulated[wheelTargets[choice]], wheel);
}

void BrisancaEngine::moveReadHead (int n, const RootSample* sound) noexcept
{
    // The exchange consumes the request exactly once, even when there is no sound to read.
    if (headMoved.exchange (false))
        scanOffset = 0.0;

    if (sound == nullptr || sound->sampleRate <= 0.0)
        return;

    const double duration = (double) sound->samples.size() / sound->sampleRate;
    const auto w = readWindow();

    // The published head uses the scan offset from before this block's advance.
    headPosition.store ((float) (w.lo + w.width * fraction ((double) modulated[P::position] + scanOffset)));

    // Engine samples needed to cross the window at speed 1: a 2 s sound with width 0.5 at 48 kHz
    // gives 48000, so 480 samples move 0.01 of the window.
    const double span = duration * w.width * sampleRate;
    // Freeze holds only the scan offset; the voices below keep travelling.
    if (params[P::freeze] < 0.5f)
        scanOffset = fraction (scanOffset + n * (double) modulated[P::scan] / span);

    const double speed = chopSpeeds[std::clamp (nearest (params[P::chop_move]), 0, 4)];
    const double ratio = params[P::warp_on] >= 0.5f ? warpRatio (*sound) : 1.0;
    const double step = speed * ratio * n / span;
    const bool light = nearest (params[P::read]) == 0;
    const bool loopOn = params[P::loop_on] >= 0.5f;
    const double loopStart = std::clamp ((double) params[P::loop_start], 0.0, 0.95);

    for (auto& v : voices)
    {
        // A negative travel marks a voice that takes no part in this movement.
        if (! v.active || v.travel < 0.0)
            continue;

        double t = v.travel + step;
        if (light)
        {
            t = fraction (t);
        }
        else
        {
            if (t >= 1.0)
            {
                if (loopOn && ! v.oneShot)
                {
                    // The overshoot past the end carries into the loop: with loopStart 0.25, t =
                    // 1.1 lands on 0.35. The fmod covers steps longer than the loop.
                    t = loopStart + std::fmod (t - 1.0, std::max (1.0 - loopStart, 0.05));
                }
                else
                {
                    // Without a loop, reaching the end releases the voice and parks it there,
                    // which also drops it from the search for the newest voice below.
                    v.gate = false;
                    t = 1.0;
                }
            }
            t = std::clamp (t, 0.0, 1.0);
        }
        v.travel = t;
    }

    const Voice* newest = nullptr;
    for (const auto& v : voices)
        if (v.active && v.gate && v.travel >= 0.0 && (newest == nullptr || v.stamp > newest->stamp))
            newest = &v;

    // Replaces the scan position stored earlier, which stands only when no gated voice is
    // travelling.
    if (newest != nullptr)
        headPosition.store ((float) (w.lo + w.width * newest->travel));
}

void BrisancaEngine::moveGust (int n) noexcept
{
    gustCountdown -= n;
    if (gustCountdown <= 0.0)
    {
        gustTarget = 2.0f * rng.nextFloat() - 1.0f;
        // Between 0.4 and 1.2 s until the next target; a draw of 0.5 gives 0.8 s, or 38400 samples
        // at 48 kHz.
        gustCountdown = (rng.nextDouble() * 0.8 + 0.4) * sampleRate;
    }
    // Covers n / 0.35 s of the remaining distance; the cap at 1 stops a long block from
    // overshooting the target.
    gust += std::min ((float) n / (0.35f * (float) sampleRate), 1.0f) * (gustTarget - gust);
}
} // namespace vell::brisanca
