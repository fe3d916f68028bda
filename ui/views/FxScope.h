#pragma once

// The live picture inside an effect section: every 33 ms while its page is
// shown it copies what the engine just played through the effect out of the
// scope rings (or the vocoder's band levels), analyses it and repaints. It
// only reads: it changes no parameter and lets every click through to the
// section below.

#include "engine/BrisancaParams.h"
#include "ui/views/KeptText.h"
#include "ui/views/Pen.h"
#include "ui/views/ScopeMaths.h"
#include "ui/views/TickWhileVisible.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class VellBrisancaProcessor;

namespace juce::dsp
{
class FFT;
}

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
    static const juce::String& describe (int type);

    VellBrisancaProcessor& processor;
    const Kind kind;

    std::unique_ptr<juce::dsp::FFT> fft; // of scope::fftSize points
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
    // A panel with its rim, `rim` the index of the outline kept for it.
    void panel (juce::Graphics&, juce::Rectangle<float> r, int rim);
    // A caption on its dark box in a corner of `r`, `index` the text kept for it.
    void caption (juce::Graphics&, juce::Rectangle<float> r, const juce::String& text, juce::Justification, int index);
    void drawHistory (juce::Graphics&, juce::Rectangle<float> r, juce::Colour colour);
    void drawWave (juce::Graphics&, juce::Rectangle<float> r, const float* samples, float gain, juce::Colour colour,
                   float thickness);

    void copyNewest (int ring, float* destination);

    // Kept from frame to frame, so that painting allocates nothing after the first frames.
    juce::Path path;                               // reused by every line and shape
    std::array<KeptStroke, 3> rims;                // the panels' outlines
    KeptStroke stillLine;                          // the SPACE decay or the MASTER tape curve
    std::array<KeptText, 3> texts;                 // captions and labels
    CachedText<std::array<float, 5>> settingsLine; // the caption made from settings
    CachedText<int> lowLabel, highLabel;           // the VOCODER's ends, by band count
    TickWhileVisible ticking { *this, *this, 33 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxScope)
};
} // namespace vell::brisanca::ui
