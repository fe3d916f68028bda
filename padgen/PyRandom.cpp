/*
 * Implements the MT19937 Mersenne Twister with Python's seeding and number recipes. seed spreads a
 * 64-bit value over the state `mt` and sets `index` to the end, so the first draw renews the whole
 * block through twist. random, randbelow and subSeed take their outputs from next32 and so share
 * one stream.
 */
#include "padgen/PyRandom.h"

#include <stdexcept>

namespace padgen
{
namespace
{
constexpr int N = PyRandom::stateSize;
constexpr int M = 397;
constexpr std::uint32_t matrixA = 0x9908b0dfu;
constexpr std::uint32_t upperMask = 0x80000000u;
constexpr std::uint32_t lowerMask = 0x7fffffffu;
} // namespace

void PyRandom::initGenrand (std::uint32_t s)
{
    mt[0] = s;
    for (int i = 1; i < N; ++i)
        mt[(size_t) i] = 1812433253u * (mt[(size_t) i - 1] ^ (mt[(size_t) i - 1] >> 30)) + (std::uint32_t) i;
    index = N;
}

void PyRandom::initByArray (const std::vector<std::uint32_t>& key)
{
    initGenrand (19650218u);
    const size_t keyLength = key.size();
    size_t i = 1, j = 0;

    // Runs for the longer of state and key, so every key word is mixed in. The arithmetic relies
    // on unsigned 32-bit wrap-around.
    for (size_t k = (N > keyLength ? (size_t) N : keyLength); k > 0; --k)
    {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + key[j] + (std::uint32_t) j;
        ++i;
        ++j;
        if (i >= (size_t) N)
        {
            mt[0] = mt[(size_t) N - 1];
            i = 1;
        }
        if (j >= keyLength)
            j = 0;
    }

    for (size_t k = (size_t) N - 1; k > 0; --k)
    {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - (std::uint32_t) i;
        ++i;
        if (i >= (size_t) N)
        {
            mt[0] = mt[(size_t) N - 1];
            i = 1;
        }
    }

    mt[0] = 0x80000000u; // keeps the initial state non-zero
    index = N;
}

void PyRandom::seed (std::uint64_t a)
{
    std::vector<std::uint32_t> key;
    // Low word first: 0x100000002 gives { 2, 1 }. The do loop gives seed 0 a key of one word, as
    // initByArray reads key[0] in any case.
    do
    {
        key.push_back ((std::uint32_t) (a & 0xffffffffu));
        a >>= 32;
    } while (a != 0);
    initByArray (key);
}

void PyRandom::twist()
{
    int kk = 0;
    for (; kk < N - M; ++kk)
    {
        const auto y = (mt[(size_t) kk] & upperMask) | (mt[(size_t) kk + 1] & lowerMask);
        mt[(size_t) kk] = mt[(size_t) (kk + M)] ^ (y >> 1) ^ ((y & 1u) ? matrixA : 0u);
    }
    // The same step with the source index wrapped: these words are built from ones already renewed
    // in this pass.
    for (; kk < N - 1; ++kk)
    {
        const auto y = (mt[(size_t) kk] & upperMask) | (mt[(size_t) kk + 1] & lowerMask);
        mt[(size_t) kk] = mt[(size_t) (kk + (M - N))] ^ (y >> 1) ^ ((y & 1u) ? matrixA : 0u);
    }
    const auto y = (mt[(size_t) N - 1] & upperMask) | (mt[0] & lowerMask);
    mt[(size_t) N - 1] = mt[(size_t) M - 1] ^ (y >> 1) ^ ((y & 1u) ? matrixA : 0u);
    index = 0;
}

std::uint32_t PyRandom::next32()
{
    if (index >= N)
        twist();

    auto y = mt[(size_t) index++];
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= (y >> 18);
    return y;
}

double PyRandom::random()
{
    // 27 and 26 bits make a 53-bit integer, divided by 2^53, so the result stays below 1.0.
    // Separate statements fix which output is the high part.
    const auto a = next32() >> 5;
    const auto b = next32() >> 6;
    return ((double) a * 67108864.0 + (double) b) * (1.0 / 9007199254740992.0);
}

std::int64_t PyRandom::randbelow (std::int64_t n)
{
    if (n <= 0)
        throw std::invalid_argument ("randbelow: n must be > 0");
    if (n >= (std::int64_t (1) << 32))
        throw std::invalid_argument ("randbelow: range too large");

    // Bit length of n, 1 to 32, which keeps the shift below in 0 to 31. For n = 3, k is 2 and a
    // drawn 3 is rejected.
    int k = 0;
    for (auto v = (std::uint64_t) n; v != 0; v >>= 1)
        ++k;

    // Rejection on the top k bits, never a modulo, so results and the number
    // of outputs used match Python's.
    auto r = (std::int64_t) (next32() >> (32 - k));
    while (r >= n)
        r = (std::int64_t) (next32() >> (32 - k));
    return r;
}

std::uint64_t PyRandom::subSeed()
{
    const std::uint64_t high = next32();
    const std::uint64_t low = next32();
    return (high << 32) | low;
}
} // namespace padgen
