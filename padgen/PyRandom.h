#pragma once

// The chord generator's only source of randomness: a Mersenne Twister that is
// seeded, drawn and bounded exactly as Python's random module does it, so one
// IDEA seed gives the same sequence as random.seed(seed) in Python.

#include <array>
#include <cstdint>
#include <vector>

namespace padgen
{
class PyRandom
{
public:
    static constexpr int stateSize = 624;

    // random.seed(a) for an integer a: the key is a's 32-bit words, least
    // significant first, without leading zero words ({0} for a = 0).
    void seed (std::uint64_t a);

    // init_by_array of the reference implementation; `key` holds at least one word.
    void initByArray (const std::vector<std::uint32_t>& key);

    // One tempered 32-bit output (genrand_uint32).
    std::uint32_t next32();

    // random.random(): 53 bits from two outputs.
    double random();

    // _randbelow_with_getrandbits(n) for 1 <= n < 2^32; throws
    // std::invalid_argument otherwise.
    std::int64_t randbelow (std::int64_t n);

    // A 64-bit sub-seed from the next two outputs, the first one as the high half
    // (unlike getrandbits(64), which puts it low).
    std::uint64_t subSeed();

    std::array<std::uint32_t, stateSize> mt {};
    int index = stateSize + 1;

private:
    void initGenrand (std::uint32_t s);
    void twist();
};
} // namespace padgen
