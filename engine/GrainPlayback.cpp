// How the loop is laid out, and why.
//
// A grain is split into runs: stretches where no read index can leave the
// sound (insideRun). The few samples at the sound's ends take the wrapping
// read, one at a time. A run is played in chunks of 8 output samples of one
// grain, the 8 samples side by side in SIMD lanes:
//   - positions: the chunk's first position is split once, in double, into a
//     whole index and a fraction f0; lane k reads at f0 + k x rate (float,
//     small and exact enough), whose floor and fraction give its index and
//     interpolation fraction;
//   - reads: each lane loads its four neighbours as one unaligned quad, and
//     the quads are transposed into y0..y3 vectors (cheaper than four gathers,
//     which are slow on many processors); with AVX2, a chunk at a rate within
//     1.5 reads all it needs from 16 consecutive samples, so two plain loads
//     and a permute per lane replace the eight quads;
//   - the window (GrainWindow.h) and the Catmull-Rom (EngineMath.h) are the same
//     templates the one-sample path uses, evaluated per lane;
//   - the result times each side's gain is added into the output.
// No branch per sample inside a chunk; a last, shorter chunk reads its unused
// lanes at the chunk's first index and keeps only the used ones.
//
// Lanes hold samples of one grain rather than one sample of several grains:
// a grain's reads stay close together in memory, grains start, end and wrap at
// samples of their own (no per-lane masks), and every output sample still gets
// its grains added in grain order, as in a plain loop.
//
// The TONES head search of sample playback uses the same reads (cubicReads)
// for its 48 scattered positions.
//
// SSE2 (every x86-64) runs a chunk as two 4-lane halves, AVX2 (chosen at load
// time when the processor has it, with FMA) as one 8-lane vector. Both are the
// same source instantiated for two vector widths (GCC vector extensions); the
// AVX2 build fuses multiplies into adds, which is a fifth faster and leaves the
// two paths apart by about 1e-7 of full scale.

#include "engine/GrainPlayback.h"

#include "engine/EngineMath.h"
#include "engine/GrainWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELL_HAS_AVX2_PATH 1
#else
#define VELL_HAS_AVX2_PATH 0
#endif

namespace vell::brisanca::grainplayback
{
namespace
{
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = int __attribute__ ((vector_size (16)));
using Float8 = float __attribute__ ((vector_size (32)));
using Int8 = int __attribute__ ((vector_size (32)));

constexpr int chunk = 8;
alignas (32) constexpr float laneOffsets[chunk] = { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f };

template <typename V>
inline V loadVector (const float* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (V));
    return v;
}

template <typename V>
inline void storeVector (float* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof (V));
}

// The four neighbours p[-1] .. p[2] of each lane's read, as four vectors.
inline void loadNeighbours (const float* s, const int* index, Float4 (&y)[4]) noexcept
{
    Float4 q[4];
    for (int k = 0; k < 4; ++k)
        q[k] = loadVector<Float4> (s + index[k] - 1);

    const Float4 t0 = __builtin_shufflevector (q[0], q[1], 0, 4, 1, 5);
    const Float4 t1 = __builtin_shufflevector (q[0], q[1], 2, 6, 3, 7);
    const Float4 t2 = __builtin_shufflevector (q[2], q[3], 0, 4, 1, 5);
    const Float4 t3 = __builtin_shufflevector (q[2], q[3], 2, 6, 3, 7);
    y[0] = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
    y[1] = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
    y[2] = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
    y[3] = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
}

inline void loadNeighbours (const float* s, const int* index, Float8 (&y)[4]) noexcept
{
    // Lanes k and k + 4 share a vector, then each 4-lane half is transposed.
    Float8 q[4];
    for (int k = 0; k < 4; ++k)
        q[k] = __builtin_shufflevector (loadVector<Float4> (s + index[k] - 1),
                                        loadVector<Float4> (s + index[k + 4] - 1), 0, 1, 2, 3, 4, 5, 6, 7);

    const Float8 t0 = __builtin_shufflevector (q[0], q[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 t1 = __builtin_shufflevector (q[0], q[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const Float8 t2 = __builtin_shufflevector (q[2], q[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 t3 = __builtin_shufflevector (q[2], q[3], 2, 10, 3, 11, 6, 14, 7, 15);
    y[0] = __builtin_shufflevector (t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    y[1] = __builtin_shufflevector (t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    y[2] = __builtin_shufflevector (t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    y[3] = __builtin_shufflevector (t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
}

#if VELL_HAS_AVX2_PATH
// With AVX2, a chunk whose reads all lie within 16 samples of the sound takes
// them from two plain loads, each lane picking its four neighbours with a
// permute: no index leaves the vector unit. `first` is where the 16 start;
// `offset` holds each lane's index - 1 counted from there (0..12); it comes by
// reference, as the caller is built for the baseline instruction set until it
// is inlined into the AVX2 loop, and an AVX2 value passed by value there would
// need an ABI the two do not share.
[[gnu::target ("avx2")]] inline void loadNeighboursNear (const float* first, const Int8& offset, Float8 (&y)[4]) noexcept
{
    const __m256 low = _mm256_loadu_ps (first);
    const __m256 high = _mm256_loadu_ps (first + 8);
    for (int j = 0; j < 4; ++j)
    {
        const __m256i at = (__m256i) (offset + j);
        const __m256 fromHigh = _mm256_castsi256_ps (_mm256_slli_epi32 (at, 28)); // sign bit = (at >= 8)
        y[j] = (Float8) _mm256_blendv_ps (_mm256_permutevar8x32_ps (low, at), _mm256_permutevar8x32_ps (high, at), fromHigh);
    }
}

#endif

// A run in chunks of 8 samples, `Lanes` samples at a time (see the note above).
template <typename Floats, typename Ints, typename Window>
[[gnu::always_inline]] inline void playLanes (const float* __restrict s, int n, double& position, double rate,
                                              double& grainAge, double invLength, float gl, float gr,
                                              float* __restrict left, float* __restrict right, int count) noexcept
{
    constexpr int lanes = (int) (sizeof (Floats) / sizeof (float));
    const auto rateF = (float) rate;
    const auto invLengthF = (float) invLength;
    double pos = position, age = grainAge;

    // The 16-sample window of loadNeighboursNear: a chunk at a rate within 1.5
    // reads from 11 samples before its first index (backwards) or after it.
    const bool near = lanes == 8 && std::abs (rate) <= 1.5;
    const int nearBefore = rate < 0.0 ? 11 : 0;
    const int nearAfter = 14 - nearBefore;

    for (int done = 0; done < count; done += chunk)
    {
        const int m = std::min (chunk, count - done);
        const double whole = std::floor (pos);
        const int base = (int) whole;
        const auto f0 = (float) (pos - whole);
        const auto age0 = (float) age;
        alignas (32) float partLeft[chunk], partRight[chunk];

        for (int part = 0; part < chunk; part += lanes)
        {
            const auto k = loadVector<Floats> (laneOffsets + part);
            const Floats x = f0 + k * rateF;
            Ints i = __builtin_convertvector (x, Ints);
            i += (Ints) (__builtin_convertvector (i, Floats) > x); // truncation to floor: -1 below zero
            const Floats frac = x - __builtin_convertvector (i, Floats);

            if (m < chunk)
                i = __builtin_convertvector (k, Ints) < m ? i : 0;

            Floats y[4];
#if VELL_HAS_AVX2_PATH
            if (lanes == 8 && near && base >= nearBefore + 1 && base + nearAfter < n)
            {
                if constexpr (lanes == 8)
                    loadNeighboursNear (s + base - nearBefore - 1, i + nearBefore, y);
            }
            else
#endif
            {
                alignas (32) int index[lanes];
                const Ints at = i + base;
                std::memcpy (index, &at, sizeof (index));
                loadNeighbours (s, index, y);
            }
            Floats v = enginemath::catmullRom (y[0], y[1], y[2], y[3], frac);
            if constexpr (! std::is_same_v<Window, grainwindow::Flat>)
                v *= Window::at ((age0 + k) * invLengthF);

            if (m == chunk)
            {
                float* l = left + done + part;
                float* r = right + done + part;
                storeVector (l, loadVector<Floats> (l) + gl * v);
                storeVector (r, loadVector<Floats> (r) + gr * v);
            }
            else
            {
                storeVector (partLeft + part, gl * v);
                storeVector (partRight + part, gr * v);
            }
        }

        if (m < chunk)
            for (int k = 0; k < m; ++k)
            {
                left[done + k] += partLeft[k];
                right[done + k] += partRight[k];
            }

        pos += (double) m * rate;
        age += (double) m;
    }

    position = pos;
    grainAge = age;
}

// Reads at given indices and fractions, `Lanes` at a time; the last few one by one.
template <typename Floats>
[[gnu::always_inline]] inline void readLanes (const float* s, const int* index, const float* fraction, float* out,
                                              int count) noexcept
{
    constexpr int lanes = (int) (sizeof (Floats) / sizeof (float));
    int k = 0;
    for (; k + lanes <= count; k += lanes)
    {
        Floats y[4];
        loadNeighbours (s, index + k, y);
        storeVector (out + k, enginemath::catmullRom (y[0], y[1], y[2], y[3], loadVector<Floats> (fraction + k)));
    }
    for (; k < count; ++k)
    {
        const float* p = s + index[k];
        out[k] = enginemath::catmullRom (p[-1], p[0], p[1], p[2], fraction[k]);
    }
}

template <typename Floats, typename Ints>
[[gnu::always_inline]] inline void playShape (Shape shape, const float* s, int n, double& pos, double rate, double& age,
                                              double invLength, float gl, float gr, float* left, float* right,
                                              int count) noexcept
{
    switch (shape)
    {
        case Shape::smooth: playLanes<Floats, Ints, grainwindow::Smooth> (s, n, pos, rate, age, invLength, gl, gr, left, right, count); break;
        case Shape::soft:   playLanes<Floats, Ints, grainwindow::Soft> (s, n, pos, rate, age, invLength, gl, gr, left, right, count); break;
        case Shape::tight:  playLanes<Floats, Ints, grainwindow::Tight> (s, n, pos, rate, age, invLength, gl, gr, left, right, count); break;
        case Shape::flat:   playLanes<Floats, Ints, grainwindow::Flat> (s, n, pos, rate, age, invLength, gl, gr, left, right, count); break;
    }
}

[[gnu::flatten]] void playSse2 (Shape shape, const float* s, int n, double& pos, double rate, double& age, double invLength,
                                float gl, float gr, float* left, float* right, int count) noexcept
{
    playShape<Float4, Int4> (shape, s, n, pos, rate, age, invLength, gl, gr, left, right, count);
}

[[gnu::flatten]] void readSse2 (const float* s, const int* index, const float* fraction, float* out, int count) noexcept
{
    readLanes<Float4> (s, index, fraction, out, count);
}

#if VELL_HAS_AVX2_PATH
[[gnu::flatten, gnu::target ("avx2,fma")]] void readAvx2 (const float* s, const int* index, const float* fraction,
                                                     float* out, int count) noexcept
{
    readLanes<Float8> (s, index, fraction, out, count);
}

[[gnu::flatten, gnu::target ("avx2,fma")]] void playAvx2 (Shape shape, const float* s, int n, double& pos, double rate,
                                                     double& age, double invLength, float gl, float gr,
                                                     float* left, float* right, int count) noexcept
{
    playShape<Float8, Int8> (shape, s, n, pos, rate, age, invLength, gl, gr, left, right, count);
}

#endif

template <typename Window>
void playGrainWith (Path path, Shape shape, BrisancaEngine::Grain& g, float* left, float* right, int begin, int end) noexcept
{
    const float* s = g.sample->samples.data();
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
            playRun (path, shape, s, n, pos, rate, age, invLength, gl, gr, left + i, right + i, run);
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
} // namespace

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

void playRun (Path path, Shape shape, const float* samples, int n, double& position, double rate, double& age,
              double invLength, float gainLeft, float gainRight, float* left, float* right, int count) noexcept
{
#if VELL_HAS_AVX2_PATH
    if (path == Path::avx2 && canRun (path))
    {
        playAvx2 (shape, samples, n, position, rate, age, invLength, gainLeft, gainRight, left, right, count);
        return;
    }
#endif
    juce::ignoreUnused (path);
    playSse2 (shape, samples, n, position, rate, age, invLength, gainLeft, gainRight, left, right, count);
}

void cubicReads (Path path, const float* samples, const int* index, const float* fraction, float* out,
                 int count) noexcept
{
#if VELL_HAS_AVX2_PATH
    if (path == Path::avx2 && canRun (path))
    {
        readAvx2 (samples, index, fraction, out, count);
        return;
    }
#endif
    readSse2 (samples, index, fraction, out, count);
}

void playGrain (Path path, Shape shape, BrisancaEngine::Grain& grain, float* left, float* right, int begin, int end) noexcept
{
    switch (shape)
    {
        case Shape::soft:  playGrainWith<grainwindow::Soft> (path, shape, grain, left, right, begin, end); break;
        case Shape::tight: playGrainWith<grainwindow::Tight> (path, shape, grain, left, right, begin, end); break;
        case Shape::flat:  playGrainWith<grainwindow::Flat> (path, shape, grain, left, right, begin, end); break;
        case Shape::smooth:
        default:           playGrainWith<grainwindow::Smooth> (path, shape, grain, left, right, begin, end); break;
    }
}
} // namespace vell::brisanca::grainplayback
