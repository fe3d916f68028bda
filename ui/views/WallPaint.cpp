// The wall's painting: the scene and the strip, then the live information
// laid over them; and the pictures it paints from.

#include "engine/BrisancaEngine.h"
#include "processor/PlayerScheduler.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/Skin.h"
#include "ui/views/ViewSupport.h"
#include "ui/views/Wall.h"
#include "ui/views/WallFigures.h"
#include "ui/views/WallLabels.h"
#include "ui/views/WallLight.h"
#include "ui/views/WallScene.h"
#include "ui/views/WallStrip.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
bool on (float value) { return value >= 0.5f; }

// Each ring owns six parameters in a row, so k = 2 reads 12 places after the first ring's. At
// least one step is kept, and the rate choice is clamped to the indices 0 to 7.
RingSettings ringOf (const std::array<float, numParams>& values, int k)
{
    const int at = 6 * k;
    return { std::max (1, juce::roundToInt (values[(size_t) (P::euc1_steps + at)])), juce::roundToInt (values[(size_t) (P::euc1_pulses + at)]),
             juce::roundToInt (values[(size_t) (P::euc1_rotate + at)]),
             euclidRateBeats[std::clamp (juce::roundToInt (values[(size_t) (P::euc1_rate + at)]), 0, 7)] };
}
} // namespace

void Wall::paint (juce::Graphics& g)
{
    paintAnima (g);
    drawStrip (g);

    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto values = liveValues (processor);
    const auto layout = geometry();
    auto& engine = processor.engine;
    // The atomics below are read relaxed and one by one, so values in one frame may stem from
    // different moments; here they serve drawing alone.
    auto& player = processor.player;

    for (int i = 0; i < BrisancaEngine::numVoices; ++i)
        drawVoiceBand (g, layout, i, engine.voicePositions[i].load (std::memory_order_relaxed),
                       engine.voiceLevels[i].load (std::memory_order_relaxed));

    std::array<int, 5> hits {};
    for (size_t k = 0; k < hits.size(); ++k)
        hits[k] = player.hits[k].load (std::memory_order_relaxed);
    // Runs on each paint, playing or not, and ahead of the rings and the vortex, which are drawn
    // with its flashes: entries 0 to 3 for the rings, 4 for the vortex.
    stepHitFlashes (hits, hitCounts, hitFlash);
    const bool playing = player.active.load (std::memory_order_relaxed);
    const double beat = player.playheadBeat.load (std::memory_order_relaxed);
    if (playing && on (values[P::euclid_on]))
        for (int k = 0; k < 4; ++k)
            if (on (values[(size_t) (P::euc1_on + 6 * k)]))
                drawEuclidRing (g, whirlCentre, k, ringOf (values, k), beat, hitFlash[(size_t) k]);
    if (playing && on (values[P::remolino_on]) && juce::roundToInt (values[P::rem_sparks]) > 0)
        drawVortex (g, whirlCentre, juce::roundToInt (values[P::rem_sparks]), values[P::rem_spin], values[P::rem_wild], beat, hitFlash[4]);

    if (sound != nullptr)
        drawTopLines (g, W, H, sound->name,
                      soundFacts ((int) sound->samples.size(), sound->sampleRate, engine.headPosition.load (std::memory_order_relaxed)));
    else
    {
        drawNoSoundLines (g, W, H, processor.missingRoot);
        drawCard (g, card);
    }

    drawTakeStatus (g, wallArea, engine.inputTakeState.load (std::memory_order_relaxed),
                    engine.inputTakeProgress.load (std::memory_order_relaxed), engine.inputLevel.load (std::memory_order_relaxed));

    // Stays empty while chords are off, playback is stopped or chordAt finds none at the beat.
    juce::String chord;
    if (on (values[P::chords_on]) && playing)
        if (const auto* now = chordAt (processor.chordClip.get(), beat))
            chord = now->name;
    // The -1 stands for a ramp shape that is switched off.
    drawBottomRow (g, W, H, engine.activeVoices.load (std::memory_order_relaxed), chord,
                   on (values[P::ramp_shape]) ? engine.rampValue.load (std::memory_order_relaxed) : -1.0f);

    // The word set by a gesture wins over the hint of the hovered zone.
    const bool worded = touch.word.isNotEmpty();
    drawHintChip (g, W, H, worded ? touch.word : touch.hovered != nullptr ? touch.hovered->hint : juce::String(), worded);

    // Drawn last, so that it lies over all the rest.
    if (dragOver)
        drawDropOverlay (g, W, H);
}

void Wall::rebuildStripPeaks()
{
    // The peaks hold one entry per pixel row, so they go stale when the sound or the strip's
    // height changes. The ui:: is needed because the member hides the function of the same name.
    stripPeaks = sound != nullptr ? ui::stripPeaks (sound->samples, stripArea.getHeight()) : std::vector<float> {};
}

// Depends on the geometry, the envelope and whether there is a sound, so it must run again after a
// change to one of them; with a sound the dashed outline is empty.
void Wall::rebuildWallPath()
{
    wallPath = wallOutline (geometry(), envelope);
    dashedOutline = sound == nullptr ? emptyOutline (wallPath) : juce::Path();
}

void Wall::paintStrata()
{
    if (sound == nullptr || ! strata.isValid())
        return;
    paintStrataImage (strata, sound->spectrum, clock);
    // Remembers which clock the picture shows, since its hues drift with the clock.
    strataTime = clock;
}
} // namespace vell::brisanca::ui
