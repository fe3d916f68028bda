// An insert set to ECHO or SPACE gets its own echo or reverb from the
// processor's preparation or its next upkeep tick, on the message thread.

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"

#include <gtest/gtest.h>

using vell::brisanca::P;

namespace
{
void setType (VellBrisancaProcessor& p, int index, float type)
{
    auto* param = p.params[(size_t) index];
    param->setValueNotifyingHost (param->convertTo0to1 (type));
}
} // namespace

TEST (ProcessorInserts, TimerMakesTheTimeEffectsOfChosenTypes)
{
    VellBrisancaProcessor p;
    p.upkeep (1000);
    EXPECT_FALSE (p.engine.fx1.hasEcho() || p.engine.fx1.hasSpace());
    EXPECT_FALSE (p.engine.fx2.hasEcho() || p.engine.fx2.hasSpace());

    setType (p, P::fx1_type, 12.0f); // ECHO
    setType (p, P::fx2_type, 13.0f); // SPACE
    p.upkeep (1033);
    EXPECT_TRUE (p.engine.fx1.hasEcho());
    EXPECT_FALSE (p.engine.fx1.hasSpace());
    EXPECT_TRUE (p.engine.fx2.hasSpace());
    EXPECT_FALSE (p.engine.fx2.hasEcho());

    // Another type later keeps what was made.
    setType (p, P::fx1_type, 1.0f);
    p.upkeep (1066);
    EXPECT_TRUE (p.engine.fx1.hasEcho());
}

TEST (ProcessorInserts, PreparationMakesThemBeforeTheFirstBlock)
{
    VellBrisancaProcessor p;
    setType (p, P::fx1_type, 13.0f);
    setType (p, P::fx2_type, 12.0f);
    p.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (p.engine.fx1.hasSpace());
    EXPECT_TRUE (p.engine.fx2.hasEcho());
    EXPECT_EQ (p.engine.fx1.getSampleRate(), 48000.0);
}
