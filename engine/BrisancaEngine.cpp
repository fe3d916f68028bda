#include "engine/BrisancaEngine.h"
#include "engine/GrainPlayback.h"

#include <algorithm>

namespace vell::brisanca
{
BrisancaEngine::BrisancaEngine() : simdPath (grainplayback::fastestPath())
{
    const auto defaults = defaultValues();
    std::copy (defaults.begin(), defaults.end(), params);
    std::copy (defaults.begin(), defaults.end(), modulated);
    for (int i = 0; i < numParams; ++i)
        shownModulated[i].store (modulated[i], std::memory_order_relaxed);
}

void BrisancaEngine::prepare (double rate, int block)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    blockSize = std::max (block, 32);

    // A buffer already of the right size keeps its storage.
    for (auto* b : { &voiceBuffer, &echoInput, &spaceInput, &echoWet, &spaceWet })
        b->setSize (2, blockSize, false, false, true);
    modulatorBuffer.setSize (1, blockSize, false, false, true);
    previewBuffer.setSize (1, blockSize, false, false, true);

    carrierBuffer.setSize (2, blockSize, false, false, true);
    vocoder.prepare (sampleRate);
    vocoder.reset();
    fx1.prepare (sampleRate);
    fx2.prepare (sampleRate);
    envelopeBuffer.assign ((size_t) blockSize, 0.0f);
    echo.prepare (sampleRate);
    space.prepare (sampleRate);
    echoFadeCurve.assign ((size_t) blockSize, 1.0f);
    spaceFadeCurve.assign ((size_t) blockSize, 1.0f);
    insertFadeCurve.assign ((size_t) blockSize, 1.0f);

    // 20 ms ramps. A switched-off effect starts silent rather than fading in.
    const float step = 1.0f / std::max ((float) (0.02 * sampleRate), 1.0f);
    const auto startFade = [&] (EffectFade& fade, int switchIndex)
    {
        fade.step = step;
        fade.gain = modulated[switchIndex] >= 0.5f ? 1.0f : 0.0f;
    };
    startFade (echoFade, P::echo_on);
    startFade (spaceFade, P::space_on);
    startFade (vocoderFade, P::voc_on);
    startFade (fx1Fade, P::fx1_on);
    startFade (fx2Fade, P::fx2_on);
    for (auto* ramp : { &levelRamp, &echoMixRamp, &spaceMixRamp, &vocoderMixRamp })
        ramp->reset();

    master.prepare (sampleRate);

    // Voices and players forget every sound they held: after a preparation the
    // engine reads only what the processor publishes anew, so sounds replaced
    // while no block ran can never be read again.
    for (auto& v : voices)
        resetVoice (v);
    resetPlayers();

    // Nothing of a previous stream may ring on into the new one.
    echo.reset();
    space.reset();
    master.reset();
    fx1.reset();
    fx2.reset();
    vocoder.reset();

    // Any running take is abandoned by a preparation (the processor keeps what
    // it captured before calling this).
    prepareTakes();

    soundReadPosition = 0.0;
    scanOffset = 0.0;
    windStarted = false;
    windLanes[0].smoothed = 0.0f;
}

void BrisancaEngine::resetVoice (Voice& voice) noexcept
{
    voice = Voice {};
}

BrisancaEngine::ReadWindow BrisancaEngine::readWindow() const noexcept
{
    const double s = modulated[P::start];
    const double e = modulated[P::end];
    ReadWindow w;
    w.lo = std::min (std::clamp (std::min (s, e), 0.0, 1.0), 0.998);
    w.width = std::max (std::clamp (std::max (s, e), 0.0, 1.0) - w.lo, 0.002);
    return w;
}

void BrisancaEngine::copyScope (int which, float* destination, int count) const noexcept
{
    if (which < 0 || which >= 8 || destination == nullptr || count < 1)
        return;

    const auto& ring = scopes[which];
    const int n = std::min (count, scopeSize);
    const int start = ((ring.writeIndex.load (std::memory_order_relaxed) - n) % scopeSize + scopeSize) % scopeSize;

    for (int i = 0; i < n; ++i)
        destination[i] = ring.data[(start + i) % scopeSize].load (std::memory_order_relaxed);
}

void BrisancaEngine::writeScope (int which, const float* left, const float* right, int n) noexcept
{
    auto& ring = scopes[which];
    int w = ring.writeIndex.load (std::memory_order_relaxed);

    for (int i = 0; i < n; ++i)
    {
        ring.data[w].store ((left[i] + right[i]) * 0.5f, std::memory_order_relaxed);
        w = (w + 1) & (scopeSize - 1);
    }

    ring.writeIndex.store (w, std::memory_order_relaxed);
}

void BrisancaEngine::pushGrainEvent (const GrainEvent& event) noexcept
{
    // The ring keeps one slot free; a full ring drops the event.
    const auto scope = grainFifo.write (1);

    if (scope.blockSize1 > 0)
        grainEvents[scope.startIndex1] = event;
    else if (scope.blockSize2 > 0)
        grainEvents[scope.startIndex2] = event;
}

int BrisancaEngine::popGrainEvents (GrainEvent* destination, int max) noexcept
{
    if (destination == nullptr || max <= 0)
        return 0;

    const auto scope = grainFifo.read (max);

    for (int i = 0; i < scope.blockSize1; ++i)
        destination[i] = grainEvents[scope.startIndex1 + i];

    for (int i = 0; i < scope.blockSize2; ++i)
        destination[scope.blockSize1 + i] = grainEvents[scope.startIndex2 + i];

    return scope.blockSize1 + scope.blockSize2;
}
} // namespace vell::brisanca
