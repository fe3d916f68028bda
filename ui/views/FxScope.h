#pragma once

// The live picture inside an effect section: every 33 ms while its page is
// shown it copies what the engine just played through the effect out of the
// scope rings (or the vocoder's band levels), analyses it and repaints. It
// only reads: it changes no parameter and lets every click through to the
// section below.

#include "engine/BrisancaParams.h"
#include "ui/views/ScopeMaths.h"
#include "ui/views/TickWhileVisible.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
class FxScope : public juce::Component, public juce::Timer
{
public:
    enum class Kind : int
    {
        fx1 = 0,
        fx2 = 1,
        echo = 2,
        space = 3,
        master = 4,
        vocoder = 5,
    };

    FxScope (VellBrisancaProcessor& processor, Kind kind);
    ~FxScope() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // Folds 1024 samples into 36 smoothed band levels in dB.
    void spectrum (const float* samples, std::array<float, scope::numBands>& bands);

    // The line under an FX 1 / FX 2 insert type; "" for any other value.
    static juce::String describe (int type);

    VellBrisancaProcessor& processor;
    const Kind kind;

    juce::dsp::FFT fft { 10 };
    float window[scope::fftSize] {};
    float fftData[2 * scope::fftSize] {};
    float inSamples[2048] {};
    float outSamples[2048] {};
    std::array<float, scope::numBands> inBands {};
    std::array<float, scope::numBands> outBands {};
    float history[scope::historySize] {};
    int historyIndex = 0;
    float peakIn = 0.0f;
    float peakOut = 0.0f;
    float glueReduction = 0.0f;
    float clock = 0.0f;
    float vocoderLevels[scope::maxVocoderBands] {};

private:
    using Values = std::array<float, numParams>;

    void drawFx (juce::Graphics&, const Values&);
    void drawEcho (juce::Graphics&, const Values&);
    void drawSpace (juce::Graphics&, const Values&);
    void drawMaster (juce::Graphics&, const Values&);
    void drawVocoder (juce::Graphics&, const Values&);
    void drawHistory (juce::Graphics&, juce::Rectangle<float> r, juce::Colour colour);
    void drawWave (juce::Graphics&, juce::Rectangle<float> r, const float* samples, float gain, juce::Colour colour,
                   float thickness);

    void copyNewest (int ring, float* destination);

    juce::Path path; // reused by every stroke, so painting allocates only on the first frames
    TickWhileVisible ticking { *this, *this, 33 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxScope)
};
} // namespace vell::brisanca::ui
