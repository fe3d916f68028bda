/*
 * Gathers what the effect scope shows: on each timer tick it copies samples or band levels from
 * the engine, reduces them to peaks, smoothed bands, a loudness history or a glue figure according
 * to the kind, and asks for a repaint. The results stay in plain members that the drawing methods
 * read later, without a lock, since JUCE runs timer callbacks and component painting under the
 * message thread. spectrum depends on the window that the constructor fills and on the band levels
 * of the tick before.
 */
#include "ui/views/FxScope.h"

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/views/ViewSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
    float peakOf (const float* samples, int n)
    {
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
            peak = std::max (peak, std::abs (samples[i]));
        return peak;
    }
} // namespace

// Order 10 means 2^10 = 1024 points, which has to equal scope::fftSize, because spectrum fills its
// buffer by that constant.
FxScope::FxScope (VellBrisancaProcessor& owner, Kind scopeKind)
    : processor (owner), kind (scopeKind), fft (std::make_unique<juce::dsp::FFT> (10))
{
    for (int i = 0; i < scope::fftSize; ++i)
        window[i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (scope::fftSize - 1));
    // -90 dB lies below the -84 dB where drawFx starts its scale, so the bands begin empty; zeros
    // would show as full bars.
    inBands.fill (-90.0f);
    outBands.fill (-90.0f);
    // A line point takes three values in a JUCE path, so this holds 600 points; the longest line,
    // in drawWave, has 512.
    path.preallocateSpace (3 * 600);
    setInterceptsMouseClicks (false, false);
}

FxScope::~FxScope()
{
    stopTimer();
}

const juce::String& FxScope::describe (int type)
{
    static const juce::String lines[] {
        "EMPTY: PICK AN EFFECT", "SATURATES: NEW HARMONICS", "FOLDS PEAKS: METALLIC",  "FEWER BITS, LOWER RATE",
        "MOVING COPIES: WIDTH",  "SWEEPING NOTCHES",         "A SWEEPING COMB",        "TIMES A TONE: NEW PITCHES",
        "REPEATS A SLICE",       "RINGS AT A PITCH",         "THE TAPE SLOWS DOWN",    "SHIFTS PARTIALS BY HZ",
        "A SECOND ECHO",         "A SECOND ROOM",            "RESONANT LOW-PASS",      "LEFT LOW, RIGHT HIGH",
    };
    static const juce::String none;
    // Both strings are static, so the returned reference stays valid after the call.
    return juce::isPositiveAndBelow (type, 16) ? lines[type] : none;
}

void FxScope::copyNewest (int ring, float* destination)
{
    processor.engine.copyScope (ring, destination, scope::fftSize);
}

void FxScope::timerCallback()
{
    if (! visibleInTree (*this))
        return;

    // Counts nominal seconds, a thirtieth per tick, and stands still while the scope is hidden.
    clock += 1.0f / 30.0f;
    auto& engine = processor.engine;

    switch (kind)
    {
        case Kind::fx1:
        case Kind::fx2:
        {
            const int inRing = kind == Kind::fx1 ? ScopeTap::fx1In : ScopeTap::fx2In;
            copyNewest (inRing, inSamples);
            // Relies on each output ring following its input ring directly in ScopeTap.
            copyNewest (inRing + 1, outSamples);
            spectrum (inSamples, inBands);
            spectrum (outSamples, outBands);
            peakIn = peakOf (inSamples, scope::fftSize);
            peakOut = peakOf (outSamples, scope::fftSize);
            break;
        }
        case Kind::echo:
        case Kind::space:
        {
            const int n = scope::wetCopyCount (engine.sampleRate);
            engine.copyScope (kind == Kind::echo ? ScopeTap::echo : ScopeTap::space, outSamples, n);
            history[historyIndex] = scope::rms (outSamples, n);
            // After the step the index points at the oldest entry, which is where drawHistory
            // starts.
            historyIndex = (historyIndex + 1) % scope::historySize;
            break;
        }
        case Kind::master:
        {
            copyNewest (ScopeTap::masterIn, inSamples);
            copyNewest (ScopeTap::masterOut, outSamples);
            // A louder peak shows at once, and an old one loses a tenth per tick.
            peakIn = std::max (peakIn * 0.9f, peakOf (inSamples, scope::fftSize));
            peakOut = std::max (peakOut * 0.9f, peakOf (outSamples, scope::fftSize));
            const float volume = processor.rawValues[P::master_volume]->load (std::memory_order_relaxed);
            const float inDb = scope::decibels (scope::rms (inSamples, scope::fftSize), -90.0f);
            const float outDb = scope::decibels (scope::rms (outSamples, scope::fftSize), -90.0f);
            glueReduction = scope::glueStep (glueReduction, scope::glueReduction (inDb, outDb, volume));
            break;
        }
        case Kind::vocoder:
            for (int i = 0; i < scope::maxVocoderBands; ++i)
                vocoderLevels[i] = std::max (engine.vocoder.bandLevels[i].load (std::memory_order_relaxed),
                                             vocoderLevels[i] * 0.94f);
            break;
    }

    repaint();
}

void FxScope::spectrum (const float* samples, std::array<float, scope::numBands>& bands)
{
    for (int i = 0; i < scope::fftSize; ++i)
        fftData[i] = samples[i] * window[i];
    // The transform works in place on twice fftSize values, so what the last call left in the
    // upper half is cleared first.
    std::fill (fftData + scope::fftSize, fftData + 2 * scope::fftSize, 0.0f);
    fft->performFrequencyOnlyForwardTransform (fftData);

    const double sampleRate = processor.engine.sampleRate;
    for (int b = 0; b < scope::numBands; ++b)
    {
        const auto bins = scope::bandBins (b, sampleRate);
        // bins.last is inclusive, hence the + 1. The loudest bin stands for the band, so a single
        // tone isn't averaged away in a wide one.
        const float m = *std::max_element (fftData + bins.first, fftData + bins.last + 1);
        bands[(size_t) b] = scope::smoothBand (bands[(size_t) b], scope::bandLevel (m));
    }
}
} // namespace vell::brisanca::ui
