// How the lines are laid out, and why.
//
// The eight lines do the same work each sample, so they run side by side in
// SIMD lanes, lane j being line j: one 8-lane vector with AVX2, two 4-lane
// vectors with SSE2 (every x86-64). The rings are one buffer, one ring after
// another, so a lane's read is an index into that buffer.
//
// A stretch of samples runs in two passes:
//   - planReads: where each line reads (in double, since a ring is thousands
//     of samples long; half a register of doubles at a time), the read's two
//     indexes and fraction, the decay gain, and where each line writes. None
//     of it depends on what the rings hold, so the samples overlap freely.
//   - playReads: the reads (AVX2 gathers the eight in one instruction, SSE2
//     loads them one by one), the damping, the butterfly (lane shuffles) and
//     the eight writes, which stay scalar; sample by sample, so each read sees
//     every write before it.
// Vectors are the processor's own width: GCC runs ?: on wider vectors one lane
// at a time.
//
// Every step keeps the order of operations of a plain loop over the lines and
// neither path fuses multiplies into adds, so SSE2, AVX2 and the lines one at
// a time give the same bits.
//
// The decay gain moves only with the size glide: exp is taken per line when
// the scale or the decay changes, and a line moved by the LFOs multiplies it
// by a short series for exp of the few samples it moved (good to 1e-9 within
// 0.05; a lane moved further takes exp itself).

#include "engine/fx/ReverbLines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELL_HAS_AVX2_PATH 1
#else
#define VELL_HAS_AVX2_PATH 0
#endif

namespace vell
{
namespace
{
constexpr int lanes = ReverbLines::numLines;

// The vectors of one path: F holds floats and I ints in the processor's
// widest register, D holds doubles in the same register (half as many lanes),
// DI and DF hold as many ints and floats as D holds doubles.
template <int width>
struct Vectors;

template <>
struct Vectors<16>
{
    static constexpr int floats = 4, doubles = 2;
    using F = float __attribute__ ((vector_size (16)));
    using I = int __attribute__ ((vector_size (16)));
    using D = double __attribute__ ((vector_size (16)));
    using DI = int __attribute__ ((vector_size (8)));
    using DF = float __attribute__ ((vector_size (8)));
};

template <>
struct Vectors<32>
{
    static constexpr int floats = 8, doubles = 4;
    using F = float __attribute__ ((vector_size (32)));
    using I = int __attribute__ ((vector_size (32)));
    using D = double __attribute__ ((vector_size (32)));
    using DI = int __attribute__ ((vector_size (16)));
    using DF = float __attribute__ ((vector_size (16)));
};

template <typename V, typename T>
inline V loadLanes (const T* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (V));
    return v;
}

template <typename V, typename T>
inline void storeLanes (T* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof (V));
}

// The low (0) or high (1) half of a vector.
template <typename Half, typename Whole>
inline Half half (Whole w, int which) noexcept
{
    if constexpr (sizeof (Whole) / sizeof (w[0]) == 8)
        return which == 0 ? __builtin_shufflevector (w, w, 0, 1, 2, 3) : __builtin_shufflevector (w, w, 4, 5, 6, 7);
    else
        return which == 0 ? __builtin_shufflevector (w, w, 0, 1) : __builtin_shufflevector (w, w, 2, 3);
}

// True when no lane of a comparison's result is clear.
template <typename I>
inline bool allSet (I mask) noexcept
{
    unsigned long long words[sizeof (I) / 8];
    std::memcpy (words, &mask, sizeof (I));
    unsigned long long all = ~0ull;
    for (auto w : words)
        all &= w;
    return all == ~0ull;
}

// Two half vectors side by side.
template <typename Whole, typename Half>
inline Whole join (Half low, Half high) noexcept
{
    if constexpr (sizeof (Half) / sizeof (low[0]) == 4)
        return __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    else
        return __builtin_shufflevector (low, high, 0, 1, 2, 3);
}

// A read takes its lanes' indices and gives its samples by address: a whole
// register passed by value would cross from code built without AVX into code
// built with it.
struct LoadOneByOne
{
    template <typename F>
    void read (const float* rings, const int* at, F& v) const noexcept
    {
        for (int k = 0; k < (int) (sizeof (F) / sizeof (float)); ++k)
            v[k] = rings[at[k]];
    }
};

#if VELL_HAS_AVX2_PATH
struct Gather
{
    template <typename F>
    [[gnu::target ("avx2")]] void read (const float* rings, const int* at, F& v) const noexcept
    {
        v = (F) _mm256_i32gather_ps (rings, _mm256_loadu_si256 ((const __m256i*) at), 4);
    }
};
#endif

// The plain delays and gains for `scale` and `decayPerSample`, per line.
template <typename State>
inline void setPlainDelays (State& s, double scale, float decayPerSample) noexcept
{
    s.gainScale = s.delayScale = scale;
    s.gainDecay = decayPerSample;
    for (int j = 0; j < lanes; ++j)
    {
        s.plainDelay[j] = s.gainDelay[j] = s.baseDelay[j] * scale;
        s.plainGain[j] = std::exp ((float) s.plainDelay[j] * decayPerSample);
    }
}

// While the size glides, the plain delays follow every sample; their gains
// (a library exp per line) only once the longest line has moved this many
// samples, each line's gain meanwhile corrected from where it was worked out.
constexpr double gainRefreshSamples = 8.0;

// Flips the sign of the lanes whose mask lane is set.
template <typename F, typename I>
inline F flip (F v, I mask) noexcept
{
    return (F) ((I) v ^ (mask & (int) 0x80000000));
}

// Eight-way butterfly (an orthogonal Hadamard mix) of the lines' outputs o,
// the input added with alternating signs. The sums run in the order of
// S + U + V + W and its sign changes, written out per line:
//   S = o0 + o1, U = o2 + o3, V = o4 + o5, W = o6 + o7,
//   H = o0 - o1, K = o2 - o3, M = o4 - o5, O = o6 - o7,
//   line 0: S + U + V + W,  1: H + K + M + O,  2: S - U + V - W,  3: H - K + M - O,
//   line 4: S + U - V - W,  5: H + K - M - O,  6: S - U - V + W,  7: H - K - M + O,
// each times 1 / sqrt 8, plus the input times 0.35 (minus on odd lines).
constexpr float hadamardScale = 0.35355338f;

inline void butterfly (const Vectors<32>::F (&o)[1], float din, Vectors<32>::F (&writes)[1]) noexcept
{
    using F = Vectors<32>::F;
    using I = Vectors<32>::I;
    const F pairs = __builtin_shufflevector (o[0], o[0], 0, 0, 2, 2, 4, 4, 6, 6)
                    + flip (__builtin_shufflevector (o[0], o[0], 1, 1, 3, 3, 5, 5, 7, 7), I { 0, -1, 0, -1, 0, -1, 0, -1 });
    const F sum = __builtin_shufflevector (pairs, pairs, 0, 1, 0, 1, 0, 1, 0, 1)
                  + flip (__builtin_shufflevector (pairs, pairs, 2, 3, 2, 3, 2, 3, 2, 3), I { 0, 0, -1, -1, 0, 0, -1, -1 })
                  + flip (__builtin_shufflevector (pairs, pairs, 4, 5, 4, 5, 4, 5, 4, 5), I { 0, 0, 0, 0, -1, -1, -1, -1 })
                  + flip (__builtin_shufflevector (pairs, pairs, 6, 7, 6, 7, 6, 7, 6, 7), I { 0, 0, -1, -1, -1, -1, 0, 0 });
    writes[0] = sum * hadamardScale + flip (F {} + din, I { 0, -1, 0, -1, 0, -1, 0, -1 });
}

inline void butterfly (const Vectors<16>::F (&o)[2], float din, Vectors<16>::F (&writes)[2]) noexcept
{
    using F = Vectors<16>::F;
    using I = Vectors<16>::I;
    const I odd = { 0, -1, 0, -1 }, high = { 0, 0, -1, -1 };
    F pairs[2];
    for (int h = 0; h < 2; ++h)
        pairs[h] = __builtin_shufflevector (o[h], o[h], 0, 0, 2, 2) + flip (__builtin_shufflevector (o[h], o[h], 1, 1, 3, 3), odd);
    const F su = __builtin_shufflevector (pairs[0], pairs[0], 0, 1, 0, 1) + flip (__builtin_shufflevector (pairs[0], pairs[0], 2, 3, 2, 3), high);
    const F v = __builtin_shufflevector (pairs[1], pairs[1], 0, 1, 0, 1);
    const F w = __builtin_shufflevector (pairs[1], pairs[1], 2, 3, 2, 3);
    const F input = flip (F {} + din, odd);
    writes[0] = (su + v + flip (w, high)) * hadamardScale + input;
    writes[1] = (su + flip (v, I { -1, -1, -1, -1 }) + flip (w, ~high)) * hadamardScale + input;
}

// What the first pass hands the second, per sample and line.
constexpr int passLength = 32;

struct alignas (32) ReadPlan
{
    int at[passLength][lanes];       // where in `rings` the read starts
    int next[passLength][lanes];     // and its second sample
    float fraction[passLength][lanes];
    float gain[passLength][lanes];   // the decay for the delay read
    int writeAt[passLength][lanes];  // where the line writes
};

// First pass: where each line reads and writes, and its decay gain, for
// `count` samples. Nothing here depends on what the rings hold, so the
// samples do not wait for one another.
template <int width, typename State>
inline void planReads (State& s, const ReverbLines::Settings& settings, const double* scale, const double* lfo1,
                       const double* lfo2, ReadPlan& plan, int count) noexcept
{
    using Lanes = Vectors<width>;
    using F = typename Lanes::F;
    using I = typename Lanes::I;
    using D = typename Lanes::D;
    using DI = typename Lanes::DI;
    using DF = typename Lanes::DF;
    constexpr int perF = Lanes::floats, perD = Lanes::doubles;
    constexpr int numF = lanes / perF, numD = lanes / perD;

    D depth1[numD], depth2[numD], limit[numD], sizeD[numD];
    for (int k = 0; k < numD; ++k)
    {
        depth1[k] = loadLanes<D> (settings.lfo1Depth + k * perD);
        depth2[k] = loadLanes<D> (settings.lfo2Depth + k * perD);
        limit[k] = loadLanes<D> (s.delayLimit + k * perD);
        sizeD[k] = __builtin_convertvector (loadLanes<DI> (s.size + k * perD), D);
    }
    I size[numF], offset[numF], index[numF];
    for (int k = 0; k < numF; ++k)
    {
        size[k] = loadLanes<I> (s.size + k * perF);
        offset[k] = loadLanes<I> (s.offset + k * perF);
        index[k] = loadLanes<I> (s.index + k * perF);
    }
    const D shortest = D {} + 2.0;
    const float decay = settings.decayPerSample;
    const double longest = *std::max_element (std::begin (s.baseDelay), std::end (s.baseDelay));

    for (int n = 0; n < count; ++n)
    {
        if (decay != s.gainDecay || std::abs (scale[n] - s.gainScale) * longest > gainRefreshSamples)
        {
            setPlainDelays (s, scale[n], decay);
        }
        else if (scale[n] != s.delayScale)
        {
            s.delayScale = scale[n];
            for (int j = 0; j < lanes; ++j)
                s.plainDelay[j] = s.baseDelay[j] * scale[n];
        }

        for (int g = 0; g < numF; ++g)
        {
            // Each line's delay, limited to what its ring holds, back from
            // where it writes. In double, half a vector at a time.
            D where[2], moved[2];
            DI whole[2];
            for (int h = 0; h < 2; ++h)
            {
                const int k = 2 * g + h;
                const D plain = loadLanes<D> (s.plainDelay + k * perD);
                const D gainAt = loadLanes<D> (s.gainDelay + k * perD);
                const D wanted = plain + (depth1[k] * lfo1[n] + depth2[k] * lfo2[n]);
                const D atLeast = wanted > shortest ? wanted : shortest;
                const D d = atLeast < limit[k] ? atLeast : limit[k];
                const D back = __builtin_convertvector (half<DI> (index[g], h), D) - d;
                where[h] = back < 0.0 ? back + sizeD[k] : back;
                whole[h] = __builtin_convertvector (where[h], DI); // where >= 0: truncation is the floor
                moved[h] = d - gainAt; // from where the plain gain was worked out
            }

            const I truncated = join<I> (whole[0], whole[1]);
            const I i = truncated >= size[g] ? truncated - size[g] : truncated;
            const I next = i + 1 >= size[g] ? I {} : i + 1;
            storeLanes (&plan.at[n][g * perF], offset[g] + i);
            storeLanes (&plan.next[n][g * perF], offset[g] + next);
            storeLanes (&plan.fraction[n][g * perF],
                        join<F> (__builtin_convertvector (where[0] - __builtin_convertvector (whole[0], D), DF),
                                 __builtin_convertvector (where[1] - __builtin_convertvector (whole[1], D), DF)));
            storeLanes (&plan.writeAt[n][g * perF], offset[g] + index[g]);

            const F x = join<F> (__builtin_convertvector (moved[0], DF), __builtin_convertvector (moved[1], DF)) * decay;
            F gain = loadLanes<F> (s.plainGain + g * perF)
                     * (1.0f + x * (1.0f + x * (0.5f + x * (1.0f / 6.0f + x * (1.0f / 24.0f)))));
            const I near = (F) ((I) x & 0x7fffffff) <= 0.05f; // |x| <= 0.05
            if (! allSet (near))
                for (int k = 0; k < perF; ++k)
                    if (near[k] == 0)
                    {
                        const double d = s.gainDelay[g * perF + k] + moved[k / perD][k % perD];
                        gain[k] = std::exp ((float) d * decay);
                    }
            storeLanes (&plan.gain[n][g * perF], gain);

            index[g] = index[g] + 1 >= size[g] ? I {} : index[g] + 1;
        }
    }

    for (int k = 0; k < numF; ++k)
        storeLanes (s.index + k * perF, index[k]);
}

// Second pass: the reads, damping and decay, the butterfly and the writes.
template <int width, typename State, typename Reads>
inline float playReads (State& s, float* rings, const ReverbLines::Settings& settings, const ReadPlan& plan,
                        const float* input, float* left, float* right, int count, Reads reads) noexcept
{
    using Lanes = Vectors<width>;
    using F = typename Lanes::F;
    constexpr int perF = Lanes::floats, numF = lanes / perF;

    F lowState[numF];
    for (int k = 0; k < numF; ++k)
        lowState[k] = loadLanes<F> (s.lowState + k * perF);
    const float low = settings.low;
    float guard = 0.0f;

    for (int n = 0; n < count; ++n)
    {
        F out[numF];
        for (int g = 0; g < numF; ++g)
        {
            F a, b;
            reads.read (rings, &plan.at[n][g * perF], a);
            reads.read (rings, &plan.next[n][g * perF], b);
            const F o = a + (b - a) * loadLanes<F> (&plan.fraction[n][g * perF]);
            lowState[g] += (o - lowState[g]) * low;
            out[g] = lowState[g] * loadLanes<F> (&plan.gain[n][g * perF]);
        }

        F writes[numF];
        butterfly (out, input[n] * 0.35f, writes);
        for (int g = 0; g < numF; ++g)
            for (int k = 0; k < perF; ++k)
                rings[plan.writeAt[n][g * perF + k]] = writes[g][k];
        guard += writes[0][0] + writes[0][1];

        float o[lanes];
        std::memcpy (o, out, sizeof (o));
        left[n] = 0.3f * (o[0] + o[2] + o[4] + o[6]);
        right[n] = 0.3f * (o[1] + o[3] + o[5] + o[7]);
    }

    for (int k = 0; k < numF; ++k)
        storeLanes (s.lowState + k * perF, lowState[k]);
    return guard;
}

template <int width, typename State, typename Reads>
inline float runLanes (State& s, float* rings, const ReverbLines::Settings& settings, const float* input,
                       const double* scale, const double* lfo1, const double* lfo2, float* left, float* right,
                       int count, Reads reads) noexcept
{
    ReadPlan plan;
    float guard = 0.0f;
    for (int start = 0; start < count; start += passLength)
    {
        const int n = std::min (passLength, count - start);
        planReads<width> (s, settings, scale + start, lfo1 + start, lfo2 + start, plan, n);
        guard += playReads<width> (s, rings, settings, plan, input + start, left + start, right + start, n, reads);
    }
    return guard;
}

template <typename State>
[[gnu::flatten]] float runSse2 (State& s, float* rings, const ReverbLines::Settings& settings, const float* input,
                                const double* scale, const double* lfo1, const double* lfo2, float* left,
                                float* right, int count) noexcept
{
    return runLanes<16> (s, rings, settings, input, scale, lfo1, lfo2, left, right, count, LoadOneByOne {});
}

#if VELL_HAS_AVX2_PATH
template <typename State>
[[gnu::flatten, gnu::target ("avx2")]] float runAvx2 (State& s, float* rings, const ReverbLines::Settings& settings,
                                                     const float* input, const double* scale, const double* lfo1,
                                                     const double* lfo2, float* left, float* right,
                                                     int count) noexcept
{
    return runLanes<32> (s, rings, settings, input, scale, lfo1, lfo2, left, right, count, Gather {});
}
#endif
} // namespace

void ReverbLines::prepare (double rate, double largestScale)
{
    size_t total = 0;
    for (int j = 0; j < numLines; ++j)
    {
        lanes.baseDelay[j] = lineMs[j] * rate / 1000.0;
        lanes.size[j] = (int) (rate * largestScale * lineMs[j] / 1000.0) + 64;
        lanes.delayLimit[j] = (double) lanes.size[j] - 4.0;
        lanes.offset[j] = (int) total;
        total += (size_t) lanes.size[j];
    }
    rings.assign (total, 0.0f);
    reset();
}

void ReverbLines::reset() noexcept
{
    std::fill (rings.begin(), rings.end(), 0.0f);
    std::fill (std::begin (lanes.index), std::end (lanes.index), 0);
    std::fill (std::begin (lanes.lowState), std::end (lanes.lowState), 0.0f);
    lanes.gainScale = -1.0;
}

float ReverbLines::run (brisanca::SimdPath path, const Settings& settings, const float* input, const double* scale,
                        const double* lfo1, const double* lfo2, float* left, float* right, int count) noexcept
{
    if (rings.empty() || count <= 0)
        return 0.0f;

#if VELL_HAS_AVX2_PATH
    if (path == brisanca::SimdPath::avx2 && brisanca::canRun (path))
        return runAvx2 (lanes, rings.data(), settings, input, scale, lfo1, lfo2, left, right, count);
#endif
    (void) path;
    return runSse2 (lanes, rings.data(), settings, input, scale, lfo1, lfo2, left, right, count);
}

float ReverbLines::stateSum() const noexcept
{
    float sum = 0.0f;
    for (float v : lanes.lowState)
        sum += v;
    return sum;
}
} // namespace vell
