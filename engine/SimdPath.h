#pragma once

namespace vell::brisanca
{
// The instruction sets the engine's inner loop is built for: SSE2, which every
// x86-64 processor has, and AVX2, taken where the processor has it. Both
// compute the same numbers in the same order, so they give the same output
// bit for bit.
enum class SimdPath
{
    sse2,
    avx2,
};
} // namespace vell::brisanca
