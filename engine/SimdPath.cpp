/*
 * Tests the processor once, during static initialisation, and answers both queries from that
 * stored flag.
 */
#include "engine/SimdPath.h"

namespace vell::brisanca
{
namespace
{
bool processorHasAvx2() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    // Static initialisation may run before the feature data read below is set up.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

const bool hasAvx2 = processorHasAvx2();
} // namespace

SimdPath fastestPath() noexcept
{
    return hasAvx2 ? SimdPath::avx2 : SimdPath::sse2;
}

bool canRun (SimdPath path) noexcept
{
    // SSE2 is the baseline, so it needs no check.
    return path == SimdPath::sse2 || hasAvx2;
}
} // namespace vell::brisanca
