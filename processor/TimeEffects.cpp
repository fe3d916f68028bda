// Upkeep of the inserts: an insert set to ECHO or SPACE gets its own echo or
// reverb here, on the message thread, before the audio thread can use it.

#include "processor/VellBrisancaProcessor.h"

#include "engine/BrisancaEngine.h"
#include "engine/EngineMath.h"

void VellBrisancaProcessor::ensureTimeEffects()
{
    using vell::brisanca::P;
    using vell::brisanca::enginemath::truncated;
    engine.fx1.ensureTimeEffects (truncated (rawValues[(size_t) P::fx1_type]->load()));
    engine.fx2.ensureTimeEffects (truncated (rawValues[(size_t) P::fx2_type]->load()));
}
