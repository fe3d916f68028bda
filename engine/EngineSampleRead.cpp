// READ SAMPLE: a voice plays the wall sound as a sample, through the START/END
// window, once or looping over a faded seam, forwards or mirrored; with WARP
// a timeline runs at the host tempo while two faded read heads play at the
// note's pitch, restarted at onsets (BEATS) or every 40 ms (TONES).

#include "engine/BrisancaEngine.h"
#include "engine/EngineMath.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
using enginemath::nearest;

namespace
{
// Reads at a position clamped to the sound.
struct Reader
{
    const float* s;
    int n;
    double lo, hi;
    bool reverse;

    float at (double x) const noexcept
    {
        return enginemath::cubicRead (s, n, std::clamp (x, 0.0, (double) (n - 1)));
    }

    // Every read position is mirrored in the window under REVERSE.
    float timeline (double x) const noexcept { return at (reverse ? hi - (x - lo) : x); }
};

// Moves a position that ran past the loop end back into the loop, however far it ran.
double wrapIntoLoop (double x, double hi, double loopLength) noexcept
{
    return x - loopLength * (std::floor ((x - hi) / loopLength) + 1.0);
}

// The offset (-span..span in steps of 2) at which the sound from `timeline` on
// best matches the sound from `playing` on: the largest sum of 48 products,
// the first offset winning a tie. Each of the 48 reads of one offset shares its
// fraction with the same read of every other offset, so those are worked out
// once and the reads inside the sound need no index arithmetic.
int bestToneOffset (const Reader& read, double timeline, double playing, double pitchRatio, int span) noexcept
{
    constexpr int terms = 48;
    double reference[terms], base[terms];
    long long whole[terms];
    float fraction[terms];
    const long long direction = read.reverse ? -1 : 1;

    for (int k = 0; k < terms; ++k)
    {
        reference[k] = read.timeline (playing + 2 * k * pitchRatio);
        const double x = timeline + 2 * k * pitchRatio;
        base[k] = read.reverse ? read.hi - (x - read.lo) : x;
        const double fl = std::floor (base[k]);
        whole[k] = (long long) fl;
        fraction[k] = (float) (base[k] - fl);
    }

    double best = 0.0;
    int bestOffset = -span;
    for (int offset = -span; offset <= span; offset += 2)
    {
        double sum = 0.0;
        for (int k = 0; k < terms; ++k)
        {
            const long long i = whole[k] + direction * offset;
            float v;
            if (i >= 1 && i + 2 < read.n)
            {
                const float* p = read.s + i;
                v = enginemath::catmullRom (p[-1], p[0], p[1], p[2], fraction[k]);
            }
            else
            {
                v = read.at (base[k] + (double) (direction * offset));
            }
            sum += (double) v * reference[k];
        }

        if (offset == -span || sum > best)
        {
            best = sum;
            bestOffset = offset;
        }
    }
    return bestOffset;
}
} // namespace

double BrisancaEngine::warpRatio (const RootSample& sound) const noexcept
{
    const int bars = std::clamp (nearest (params[P::warp_bars]), 0, 8);
    double beats = 0.0;

    if (bars > 0)
        beats = warpBarBeats[bars];
    else if (blockWarp != nullptr)
        beats = blockWarp->beats;
    else
        return 1.0;

    const double duration = sound.sampleRate > 0.0 ? (double) sound.samples.size() / sound.sampleRate : 0.0;
    if (! (beats > 0.0) || ! (duration > 0.0))
        return 1.0;

    return std::clamp ((double) tempo.load() / (beats * 60.0 / duration), 0.25, 4.0);
}

void BrisancaEngine::readSample (Voice& voice, const RootSample& sound, int count) noexcept
{
    const int n = (int) sound.samples.size();
    if (n < 4)
        return;

    const float* m = modulated;
    const auto w = readWindow();
    const double lo = w.lo * n;
    const double hi = (w.lo + w.width) * n;

    const double pitchRatio = std::exp2 ((m[P::drift] * 0.3f * voice.pitchWander
                                          + bend * enginemath::bendSemitonesOf (params[P::bend_range])
                                          + params[P::tune] * 0.01f + voice.pitch - (float) nearest (m[P::root_key]))
                                         / 12.0)
                              * sound.sampleRate / sampleRate;
    const float sens = m[P::velocity];
    const float gain = (sens * voice.velocity + 1.0f - sens) * 0.9f;

    if (params[P::warp_on] >= 0.5f)
        readWarped (voice, sound, count, lo, hi, pitchRatio, gain);
    else
        readPlain (voice, sound, count, lo, hi, pitchRatio, gain);
}

void BrisancaEngine::readPlain (Voice& voice, const RootSample& sound, int count, double lo, double hi, double pitchRatio, float gain) noexcept
{
    const float* m = modulated;
    const Reader read { sound.samples.data(), (int) sound.samples.size(), lo, hi, m[P::reverse] >= 0.5f };

    const bool looping = m[P::loop_on] >= 0.5f && ! voice.oneShot;
    const double loopStart = lo + std::clamp ((double) m[P::loop_start], 0.0, 0.95) * (hi - lo);
    const double loopLength = std::max (hi - loopStart, 8.0);
    const double fade = std::min ((double) m[P::loop_fade] * loopLength, 0.5 * loopLength);
    const double step = std::abs (pitchRatio);

    float* vl = voiceBuffer.getWritePointer (0);
    float* vr = voiceBuffer.getWritePointer (1);
    double t = voice.samplePosition;

    for (int i = 0; i < count; ++i)
    {
        float v = read.timeline (t);

        // An equal-power fade into the loop start over the seam.
        if (looping && fade > 1.0 && hi - t < fade)
        {
            const auto c = (float) std::clamp (1.0 - (hi - t) / fade, 0.0, 1.0);
            v = v * std::sqrt (1.0f - c) + std::sqrt (c) * read.timeline (t - loopLength);
        }

        vl[i] += v * gain;
        vr[i] += v * gain;

        t += step;
        if (t >= hi)
        {
            if (! looping)
            {
                voice.samplePosition = hi;
                voice.gate = false;
                voice.level = 0.0f;
                return;
            }
            t = wrapIntoLoop (t, hi, loopLength);
        }
    }

    voice.samplePosition = t;
}

void BrisancaEngine::readWarped (Voice& voice, const RootSample& sound, int count, double lo, double hi, double pitchRatio, float gain) noexcept
{
    const float* m = modulated;
    const int n = (int) sound.samples.size();
    const Reader read { sound.samples.data(), n, lo, hi, m[P::reverse] >= 0.5f };
    const auto mirror = [&] (double x) { return read.reverse ? hi - (x - lo) : x; };

    const bool looping = m[P::loop_on] >= 0.5f && ! voice.oneShot;
    const double loopStart = lo + std::clamp ((double) m[P::loop_start], 0.0, 0.95) * (hi - lo);
    const double loopLength = std::max (hi - loopStart, 8.0);

    const double timelineStep = warpRatio (sound) * sound.sampleRate / sampleRate;
    const int mode = nearest (m[P::warp_mode]);
    const bool beats = mode == 1 || (mode == 0 && blockWarp != nullptr && blockWarp->rhythmic);
    const int fadeLength = beats ? std::max (16, (int) (0.003 * sampleRate)) : std::max (64, (int) (0.04 * sampleRate));
    const float fadeStep = 1.0f / (float) fadeLength;
    const float* onsets = blockWarp != nullptr ? blockWarp->onsets.data() : nullptr;
    const int numOnsets = blockWarp != nullptr ? (int) blockWarp->onsets.size() : 0;
    const int searchSpan = std::max (4, (int) (sound.sampleRate * 0.006));

    float* vl = voiceBuffer.getWritePointer (0);
    float* vr = voiceBuffer.getWritePointer (1);
    double j = voice.samplePosition;

    for (int i = 0; i < count; ++i)
    {
        bool newHead = false;
        double start = j;
        double limit = 1.0e18;

        if (beats)
        {
            const double a = mirror (j) / n;
            // The number of onsets at or before the timeline's place in the sound.
            const int counted = (int) (std::upper_bound (onsets, onsets + numOnsets, a,
                                                         [] (double x, float onset) { return x < (double) onset; })
                                       - onsets);

            if (counted != voice.lastOnset)
            {
                voice.lastOnset = counted;
                newHead = true;
                const double onsetPos = counted > 0 ? (double) onsets[counted - 1] * n : -1.0;
                start = counted > 0 && onsetPos >= lo && onsetPos <= hi ? mirror (onsetPos) : j;

                if (! read.reverse && blockWarp != nullptr)
                {
                    const double after = start / n + 0.000001;
                    const auto* next = std::upper_bound (onsets, onsets + numOnsets, after,
                                                         [] (double x, float onset) { return x < (double) onset; });
                    if (next != onsets + numOnsets)
                        limit = (double) *next * n - pitchRatio * fadeLength;
                }
            }
        }
        else
        {
            const int c = voice.headCountdown;
            voice.headCountdown = c < 2 ? fadeLength : c - 1;

            if (c <= 1)
            {
                newHead = true;
                const auto& playing = voice.heads[voice.currentHead];

                // Start where the new head best matches the sound already playing.
                if (playing.gain > 0.0f)
                    start = j + bestToneOffset (read, j, playing.position, pitchRatio, searchSpan);
            }
        }

        if (newHead)
        {
            voice.currentHead ^= 1;
            voice.heads[voice.currentHead] = { start, 0.0f, limit };
        }

        float sum = 0.0f;
        for (int h = 0; h < 2; ++h)
        {
            auto& head = voice.heads[h];
            if (h == voice.currentHead && head.position < head.limit)
                head.gain = std::min (head.gain + fadeStep, 1.0f);
            else
                head.gain = std::max (head.gain - fadeStep, 0.0f);

            if (head.gain > 0.0f)
            {
                sum += read.timeline (head.position) * head.gain;
                head.position += pitchRatio;
            }
        }

        vl[i] += sum * gain;
        vr[i] += sum * gain;

        j += timelineStep;
        if (j >= hi)
        {
            if (! looping)
            {
                voice.samplePosition = hi;
                voice.gate = false;
                voice.level = 0.0f;
                return;
            }
            j = wrapIntoLoop (j, hi, loopLength);
            voice.headCountdown = 0;
            voice.lastOnset = -2;
        }
        voice.samplePosition = j;
    }
}
} // namespace vell::brisanca
