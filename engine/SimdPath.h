#pragma once

namespace vell::brisanca
{
// The instruction sets the engine's inner loop is built for: SSE2, which every
// x86-64 processor has, and AVX2 with fused multiply-add, taken where the
// processor has both. The paths agree to about 1e-7 of full scale; each
// renders the same input to the same bits every time.
enum class SimdPath
{
    sse2,
    avx2,
};

// The widest path this processor runs, found once when the library loads.
SimdPath fastestPath() noexcept;

bool canRun (SimdPath path) noexcept;
} // namespace vell::brisanca
