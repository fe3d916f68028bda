// FX 1 and FX 2: each insert slot runs over the block with its on/off fade
// moving per sample (the slot glides its MIX itself); a slot whose type is
// OFF does not run, rests, and its fade stands still.

#include "engine/BrisancaEngine.h"
#include "engine/EngineMath.h"

namespace vell::brisanca
{
void BrisancaEngine::runInsert (vell::InsertFx& slot, EffectFade& fade, const InsertSlot& indexes, float* left,
                                float* right, int n, double samplesPerBeat) noexcept
{
    const int type = enginemath::truncated (modulated[indexes.type]);
    if (type <= 0)
        slot.rest();
    if (type <= 0 || n <= 0)
        return;

    const bool on = modulated[indexes.on] >= 0.5f;
    for (int i = 0; i < n; ++i)
        insertFadeCurve[(size_t) i] = fade.advance (on);

    vell::InsertFx::Params p;
    p.type = type;
    p.a = modulated[indexes.a];
    p.b = modulated[indexes.b];
    p.mix = modulated[indexes.mix];
    p.samplesPerBeat = samplesPerBeat;
    slot.process (left, right, n, p, insertFadeCurve.data());
}
} // namespace vell::brisanca
