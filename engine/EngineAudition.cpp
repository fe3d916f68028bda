// The audition and scrub players: sounds heard without laying them into the
// wall. Both mix in after SPACE and before the master bus.
//
// Audition: plays one sound from start to end at its own pitch; a new request
// first fades the sound playing out over 5 ms, so sweeping over stones never
// clicks. Scrub: a stream of 90 ms Hann grains every 30 ms around the position
// the user drags, fading in and out over 10 ms.

#include "engine/BrisancaEngine.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
// Linear read at x; the caller keeps trunc (x) + 1 inside the sound.
inline float linearRead (const float* s, double x) noexcept
{
    const auto i = (int) x;
    return s[i] + (s[i + 1] - s[i]) * (float) (x - (double) i);
}

// A sound the players can read: at least three samples at a positive rate.
inline bool playable (const RootSample* s) noexcept
{
    return s != nullptr && s->samples.size() >= 3 && s->sampleRate > 0.0;
}
} // namespace

void BrisancaEngine::resetPlayers() noexcept
{
    previewSample = nullptr;
    previewPosition = 0.0;
    previewGain = 0.0f;
    previewPlaying.store (false);

    for (auto& g : scrubGrains)
        g = ScrubGrain {};
    scrubCountdown = 0.0;
    scrubGain = 0.0f;
}

void BrisancaEngine::runAudition (float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;

    float* buffer = previewBuffer.getWritePointer (0);
    std::fill (buffer, buffer + n, 0.0f);

    const double sr = sampleRate;
    int k = 0;
    bool fading = false;

    if (previewTrigger.load())
    {
        // The sound playing fades out first; the new one waits for the fade.
        if (playable (previewSample) && previewGain > 0.0f)
        {
            const float* s = previewSample->samples.data();
            const auto size = (double) previewSample->samples.size();
            const double step = previewSample->sampleRate / sr;
            const auto fadeStep = (float) (1.0 / (0.005 * sr));

            while (k < n && previewGain > 0.0f)
            {
                if (std::trunc (previewPosition) + 1.0 >= size)
                {
                    previewGain = 0.0f;
                    break;
                }
                buffer[k] += previewGain * linearRead (s, previewPosition) * 0.7f;
                previewPosition += step;
                previewGain -= fadeStep;
                ++k;
            }
            fading = previewGain > 0.0f;
        }

        if (! fading)
        {
            previewTrigger.store (false);
            const auto* next = previewPending.load();
            previewSample = playable (next) ? next : nullptr;
            previewPosition = 0.0;
            previewGain = 1.0f;
        }
    }

    if (! fading)
    {
        if (previewSample != nullptr)
        {
            const float* s = previewSample->samples.data();
            const double rate = previewSample->sampleRate;
            const double end = (double) previewSample->samples.size() - 2.0;
            const double step = rate / sr;
            const double fadeIn = 0.002 * rate;
            const double fadeOut = 0.02 * rate;

            for (int i = k; i < n; ++i)
            {
                if (previewPosition >= end)
                {
                    previewSample = nullptr;
                    break;
                }
                const double shape = std::min ({ previewPosition / fadeIn + 0.05, (end - previewPosition) / fadeOut, 1.0 });
                buffer[i] += linearRead (s, previewPosition) * 0.7f * (float) shape;
                previewPosition += step;
            }
        }
        previewPlaying.store (previewSample != nullptr);
    }

    // The fade-out of an unfinished retrigger is heard too, not only the new sound.
    for (int i = 0; i < n; ++i)
    {
        left[i] += buffer[i];
        right[i] += buffer[i];
    }
}

void BrisancaEngine::runScrub (float* left, float* right, int n) noexcept
{
    const bool wanted = scrubActive.load();
    if (n <= 0 || (! wanted && scrubGain <= 0.0f))
        return;

    const RootSample* sound = scrubSample.load();
    const bool active = wanted && playable (sound);
    const double sr = sampleRate;
    const auto step = (float) (1.0 / (0.01 * sr)) * (active ? 1.0f : -1.0f);
    const double interval = 0.03 * sr;
    const int grainLength = std::max (16, (int) (0.09 * sr));
    const float position = active ? std::clamp (scrubPosition.load(), 0.0f, 1.0f) : 0.0f;
    const double twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < n; ++i)
    {
        scrubGain = std::clamp (scrubGain + step, 0.0f, 1.0f);

        if (active)
        {
            scrubCountdown -= 1.0;
            if (scrubCountdown <= 0.0)
            {
                scrubCountdown += interval;
                for (auto& g : scrubGrains)
                {
                    if (g.active)
                        continue;
                    // Up to 5 ms of the sound either side of the dragged position.
                    const double size = (double) sound->samples.size();
                    const double r = rng.nextFloat();
                    g.position = std::clamp ((double) position * size + (r - 0.5) * 0.01 * sound->sampleRate,
                                             0.0, std::max (size - 2.0, 0.0));
                    g.age = 0;
                    g.length = grainLength;
                    g.sample = sound;
                    g.active = true;
                    break;
                }
            }
        }

        float sum = 0.0f;
        for (auto& g : scrubGrains)
        {
            if (! g.active)
                continue;
            const auto size = (double) g.sample->samples.size();
            if (std::trunc (g.position) + 1.0 < size && g.age < g.length)
            {
                const double window = 0.5 - 0.5 * std::cos (twoPi * (double) g.age / (double) g.length);
                sum += linearRead (g.sample->samples.data(), g.position) * (float) window;
                g.position += g.sample->sampleRate / sr;
                ++g.age;
            }
            else
            {
                g.active = false;
                g.sample = nullptr;
            }
        }

        const float out = sum * scrubGain * 0.45f;
        left[i] += out;
        right[i] += out;
    }

    if (scrubGain <= 0.0f)
        for (auto& g : scrubGrains)
        {
            g.active = false;
            g.sample = nullptr;
        }
}

int BrisancaEngine::heldSounds (const RootSample** destination, int max) const noexcept
{
    int count = 0;
    const RootSample* last = nullptr;

    const auto add = [&] (const RootSample* s)
    {
        if (s == nullptr || s == last)
            return;
        last = s;
        const int written = std::min (count, max);
        for (int i = 0; i < written; ++i)
            if (destination[i] == s)
                return;
        if (count < max)
            destination[count] = s;
        ++count;
    };

    for (const auto& v : voices)
        for (const auto& g : v.grains)
            if (g.active)
                add (g.sample);

    add (previewSample);

    for (const auto& g : scrubGrains)
        if (g.active)
            add (g.sample);

    return count;
}
} // namespace vell::brisanca
