#pragma once

// A chord generator that has run once from a seed.

#include "padgen/Generator.h"

#include <cstdint>

namespace vell::testkit
{
inline padgen::Generator generated (std::uint64_t seed, const padgen::Settings& s)
{
    padgen::Generator g;
    g.rng.seed (seed);
    g.generate (s);
    return g;
}
} // namespace vell::testkit
