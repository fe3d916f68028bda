// FX 1 and FX 2 in the engine's chain: a slot changes the voices only while
// its type is set and its mix and fade let it; the on/off fade is 20 ms.

#include "engine/BrisancaEngine.h"
#include "tests/EngineTestKit.h"
#include "tests/FxTestSignals.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::testkit;

namespace
{
// A held note through a dry chain, with one slot setting applied.
std::unique_ptr<Rig> render (int typeParam, float type, int mixParam, float mix, int onParam = -1, float on = 1.0f)
{
    auto rig = std::make_unique<Rig>();
    rig->setSound (makeTone (2.0));
    rig->dryChain();
    rig->set (P::level, 0.5f);
    rig->set (typeParam, type);
    rig->set (mixParam, mix);
    if (onParam >= 0)
        rig->set (onParam, on);
    rig->noteOn (60);
    rig->run (8192);
    return rig;
}

bool same (const Rig& a, const Rig& b, size_t from = 0)
{
    for (size_t i = from; i < a.left.size(); ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
            return false;
    return true;
}
} // namespace

TEST (EngineInserts, EachSlotActsOnlyWhenTypeAndMixAsk)
{
    struct Slot
    {
        const char* name;
        int type, mix, on;
    };
    const Slot slots[] = { { "FX 1", P::fx1_type, P::fx1_mix, P::fx1_on }, { "FX 2", P::fx2_type, P::fx2_mix, P::fx2_on } };

    const auto dry = render (P::fx1_type, 0.0f, P::fx1_mix, 1.0f);
    ASSERT_GT (vell::fxtest::energy (dry->left, 0, dry->left.size()), 1.0);

    for (const auto& s : slots)
    {
        SCOPED_TRACE (s.name);
        EXPECT_FALSE (same (*dry, *render (s.type, 7.0f, s.mix, 1.0f)));        // RING, fully wet
        EXPECT_TRUE (same (*dry, *render (s.type, 7.0f, s.mix, 0.0f)));         // mix 0
        EXPECT_TRUE (same (*dry, *render (s.type, 0.0f, s.mix, 1.0f)));         // OFF
        EXPECT_TRUE (same (*dry, *render (s.type, 12.0f, s.mix, 1.0f)));        // ECHO before its echo exists
        // Switched off before the first block: faded out after 20 ms (882 samples).
        const auto off = render (s.type, 7.0f, s.mix, 1.0f, s.on, 0.0f);
        EXPECT_FALSE (same (*dry, *off));
        EXPECT_TRUE (same (*dry, *off, 882));
    }
}

TEST (EngineInserts, SwitchingOffFadesOutOver20Ms)
{
    auto rig = render (P::fx1_type, 7.0f, P::fx1_mix, 1.0f);
    rig->set (P::fx1_on, 0.0f);
    rig->run (882);
    EXPECT_EQ (rig->engine->fx1Fade.gain, 0.0f);
    rig->run (441);
    EXPECT_EQ (rig->engine->fx1Fade.gain, 0.0f);

    rig->set (P::fx1_on, 1.0f);
    rig->run (441);
    EXPECT_NEAR (rig->engine->fx1Fade.gain, 0.5f, 1.0e-4f);
}
