/*
 * Checks that the random generator repeats Python's sequence exactly, both in its values and in
 * how many 32-bit outputs each draw uses up. A text file of commands drives one generator: some
 * lines set its state, the others draw from it and give the expected result. The remaining tests
 * fix the seeding, the order of the two halves of a sub-seed and the refusal of bad bounds.
 */
#include "padgen/PyRandom.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace
{
// Word j is j * 2654435761 + 12345 cut to 32 bits, so a fixture line can name a whole key by its
// length: word 0 is 12345, word 2 is 5308883867 - 4294967296 = 1013916571.
std::vector<std::uint32_t> keyWords (int n)
{
    std::vector<std::uint32_t> key;
    for (int j = 0; j < n; ++j)
        key.push_back ((std::uint32_t) ((std::uint64_t) j * 2654435761ull + 12345u));
    return key;
}

// Counts the outputs an operation consumes by running a twin generator forward
// until its next output matches.
template <typename Op>
auto consumedBy (padgen::PyRandom& rng, Op op, int& consumed)
{
    auto before = rng;
    auto result = op (rng);
    consumed = 0;
    while (before.index != rng.index || before.mt != rng.mt)
    {
        before.next32();
        ++consumed;
        // If the operation left a state the twin does not reach, the loop would not end by itself;
        // the count stops at 2001.
        if (consumed > 2000)
            break;
    }
    return result;
}
} // namespace

TEST (PyRandom, MatchesPythonReference)
{
    std::ifstream in (std::string (VELL_TEST_SOURCE_DIR) + "/data/pyrandom_reference.txt");
    ASSERT_TRUE (in.good());

    // One generator serves the whole file, so a line starts from the state left by the one before
    // and the order of lines matters.
    padgen::PyRandom rng;
    std::string line;
    int lineNo = 0, checked = 0;
    while (std::getline (in, line))
    {
        ++lineNo;
        SCOPED_TRACE ("fixture line " + std::to_string (lineNo) + ": " + line);
        std::istringstream fields (line);
        std::string kind, arg, expected;
        int expectedConsumed = 0, consumed = -1;
        fields >> kind >> arg;

        if (kind == "seed")
        {
            rng.seed (std::stoull (arg));
            continue;
        }
        if (kind == "key")
        {
            rng.initByArray (keyWords (std::stoi (arg)));
            continue;
        }
        if (kind == "skip")
        {
            for (int i = std::stoi (arg); i > 0; --i)
                rng.next32();
            continue;
        }

        // The expected value stays text until the kind is known, since doubles, signed and
        // unsigned integers are parsed differently.
        fields >> expected >> expectedConsumed;
        if (kind == "u32")
            EXPECT_EQ (consumedBy (rng, [] (auto& r) { return r.next32(); }, consumed), std::stoul (expected));
        else if (kind == "random")
            EXPECT_EQ (consumedBy (rng, [] (auto& r) { return r.random(); }, consumed), std::stod (expected));
        else if (kind == "below")
        {
            const auto n = std::stoll (arg);
            EXPECT_EQ (consumedBy (rng, [n] (auto& r) { return r.randbelow (n); }, consumed), std::stoll (expected));
        }
        else if (kind == "sub")
            EXPECT_EQ (consumedBy (rng, [] (auto& r) { return r.subSeed(); }, consumed), std::stoull (expected));
        else
            FAIL() << "unknown fixture line";

        EXPECT_EQ (consumed, expectedConsumed);
        ++checked;
    }
    // Without this an empty or cut-off file would pass with little or nothing compared.
    EXPECT_GT (checked, 1000);
}

TEST (PyRandom, FirstDrawsOfWellKnownSeeds)
{
    const struct { std::uint64_t seed; double first; } cases[] = {
        { 0, 0.8444218515250481 },
        { 1, 0.13436424411240122 },
        { 42, 0.6394267984578837 },
    };
    for (const auto& c : cases)
    {
        padgen::PyRandom rng;
        rng.seed (c.seed);
        EXPECT_EQ (rng.random(), c.first) << "seed " << c.seed;
    }

    padgen::PyRandom rng;
    rng.seed (0);
    // The top bits of random() come from this output: 3626764237 / 2^32 is about 0.84442, the
    // first draw listed above for seed 0.
    EXPECT_EQ (rng.next32(), 3626764237u);
}

TEST (PyRandom, SeedKeysAreLittleEndianWords)
{
    padgen::PyRandom a, b, c;
    a.seed (0);
    b.initByArray ({ 0 });
    EXPECT_EQ (a.mt, b.mt);
    EXPECT_EQ (a.index, b.index);

    // 2^32 splits into a low word 0 and a high word 1, hence the key { 0, 1 }.
    c.seed (std::uint64_t (1) << 32);
    EXPECT_NE (a.mt, c.mt);
    b.initByArray ({ 0, 1 });
    EXPECT_EQ (c.mt, b.mt);
}

TEST (PyRandom, SubSeedTakesTheFirstOutputAsHighHalf)
{
    padgen::PyRandom a, b;
    a.seed (7);
    b.seed (7);
    const std::uint64_t x1 = b.next32(), x2 = b.next32();
    EXPECT_EQ (a.subSeed(), (x1 << 32) | x2);
}

TEST (PyRandom, RandbelowRejectsBadBounds)
{
    padgen::PyRandom rng;
    rng.seed (3);
    const struct { std::int64_t n; const char* message; } cases[] = {
        { 0, "randbelow: n must be > 0" },
        { -3, "randbelow: n must be > 0" },
        { std::int64_t (1) << 32, "randbelow: range too large" },
    };
    for (const auto& c : cases)
    {
        // A refused bound must throw before drawing anything, or the draws after it would shift.
        const auto before = rng.mt;
        const auto beforeIndex = rng.index;
        try
        {
            rng.randbelow (c.n);
            ADD_FAILURE() << "no throw for " << c.n;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ (e.what(), c.message);
        }
        EXPECT_EQ (rng.mt, before);
        EXPECT_EQ (rng.index, beforeIndex);
    }
}
