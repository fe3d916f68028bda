// Grain playback: the engine's inner loop. Each grain reads its sound with the
// cubic read, shaped by its window, into the voice's buffer. Runs where no read
// index can leave the sound take the fast path without any index arithmetic;
// the few samples at the sound's ends take the wrapping read.

#include "engine/BrisancaEngine.h"
#include "engine/EngineMath.h"
#include "engine/GrainWindow.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
// How many samples, from `pos` on, read only indices 0..n-1 without wrapping
// (at most `maxRun`; 0 when the current sample needs the wrapping read). The
// bounds keep a sample of slack so rounding in the running position never
// reaches an edge.
int insideRun (double pos, double rate, int n, int maxRun) noexcept
{
    // Written so that a position or rate that is not a number takes the wrapping read.
    if (n < 8 || ! (pos >= 1.0 && pos < (double) n - 2.0) || ! std::isfinite (rate))
        return 0;

    double run = (double) maxRun;
    if (rate > 0.0)
        run = pos <= (double) n - 3.0 ? std::floor (((double) n - 3.0 - pos) / rate) + 1.0 : 1.0;
    else if (rate < 0.0)
        run = pos >= 2.0 ? std::floor ((pos - 2.0) / -rate) + 1.0 : 1.0;

    return (int) std::min (run, (double) maxRun);
}

// A run that reads only inside the sound, in short chunks: positions, indices,
// fractions and window values first (vectorisable), then the four neighbours
// of each position, then the interpolation and the mix (vectorisable).
template <typename Window>
void playInside (const float* __restrict s, double& pos, double rate, double& age, double invLength,
                 float gl, float gr, float* __restrict left, float* __restrict right, int count) noexcept
{
    constexpr int chunk = 32;
    alignas (16) float frac[chunk], win[chunk], y0[chunk], y1[chunk], y2[chunk], y3[chunk];
    alignas (16) int index[chunk];

    for (int done = 0; done < count; done += chunk)
    {
        const int m = std::min (chunk, count - done);

        for (int k = 0; k < m; ++k)
        {
            const double x = pos + (double) k * rate;
            const int i = (int) x;
            index[k] = i;
            frac[k] = (float) (x - (double) i);
            win[k] = Window::at ((float) ((age + (double) k) * invLength));
        }

        for (int k = 0; k < m; ++k)
        {
            const float* p = s + index[k];
            y0[k] = p[-1];
            y1[k] = p[0];
            y2[k] = p[1];
            y3[k] = p[2];
        }

        float* __restrict l = left + done;
        float* __restrict r = right + done;
        for (int k = 0; k < m; ++k)
        {
            const float v = enginemath::catmullRom (y0[k], y1[k], y2[k], y3[k], frac[k]) * win[k];
            l[k] += gl * v;
            r[k] += gr * v;
        }

        pos += (double) m * rate;
        age += (double) m;
    }
}

template <typename Window>
void playGrain (BrisancaEngine::Grain& g, float* __restrict left, float* __restrict right, int begin, int end) noexcept
{
    const float* __restrict s = g.sample->samples.data();
    const int n = (int) g.sample->samples.size();
    const double rate = g.rate;
    const double invLength = 1.0 / (double) g.length;
    const float gl = g.gainLeft, gr = g.gainRight;
    double pos = g.position;
    double age = (double) g.age;
    int i = begin;

    while (i < end)
    {
        const int run = insideRun (pos, rate, n, end - i);

        if (run > 0)
        {
            playInside<Window> (s, pos, rate, age, invLength, gl, gr, left + i, right + i, run);
            i += run;
        }
        else
        {
            // At an end of the sound: the wrapping read, one sample at a time.
            const float v = enginemath::cubicRead (s, n, pos) * Window::at ((float) (age * invLength));
            left[i] += gl * v;
            right[i] += gr * v;
            pos += rate;
            age += 1.0;
            ++i;

            if (pos >= (double) n || pos < 0.0)
                pos -= (double) n * std::floor (pos / (double) n);
        }
    }

    g.position = pos;
    g.age = (int) age;
}

template <typename Window>
void playAll (BrisancaEngine::Voice& voice, float* left, float* right, int count) noexcept
{
    for (auto& g : voice.grains)
    {
        if (! g.active)
            continue;

        if (g.sample != nullptr && ! g.sample->samples.empty())
        {
            const int end = std::min (count, g.start + (g.length - g.age));
            playGrain<Window> (g, left, right, g.start, end);
        }
        else
        {
            g.age = g.length;
        }

        if (g.age >= g.length)
            g.active = false;
        g.start = 0;
    }
}
} // namespace

void BrisancaEngine::playGrains (Voice& voice, int count) noexcept
{
    float* left = voiceBuffer.getWritePointer (0);
    float* right = voiceBuffer.getWritePointer (1);

    switch (enginemath::truncated (modulated[P::grain_shape]))
    {
        case 2:  playAll<grainwindow::Tight> (voice, left, right, count); break;
        case 1:  playAll<grainwindow::Soft> (voice, left, right, count); break;
        default: playAll<grainwindow::Smooth> (voice, left, right, count); break;
    }
}
} // namespace vell::brisanca
