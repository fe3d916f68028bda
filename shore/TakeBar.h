#pragma once

// The TAKE strip under the left view: TAKE, the source switch INPUT / SHORE /
// OUT, a picture of the running take's level or of the last take, and DEL, USE
// and REPLAY. Dragging the picture drags the last take elsewhere.

#include "processor/VellBrisancaProcessor.h"
#include "shore/ViewClock.h"
#include "ui/kit/LearnableButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace vell::brisanca::ui
{
class TakeBar : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    explicit TakeBar (VellBrisancaProcessor&);
    ~TakeBar() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Called right after TAKE started a SHORE take.
    std::function<void()> onShoreTake;
    // While an INPUT take could hear nothing: where to choose an input; empty
    // while there is one. Asked on the timer while an INPUT take runs.
    std::function<juce::String()> missingInput;
    // Posts a status line.
    std::function<void (const juce::String&)> onStatus;
    MillisecondClock clock = highResolutionMs;

    VellBrisancaProcessor& processor;
    LearnableButton takeButton { "TAKE" };
    LearnableButton useButton { "USE" };
    juce::TextButton replayButton { "REPLAY" };
    juce::TextButton delButton { "DEL" };
    double delArmedMs = 0.0; // 0 = not armed
    juce::TextButton inputButton { "INPUT" }, shoreButton { "SHORE" }, outButton { "OUT" };
    juce::Rectangle<int> waveArea;
    juce::Array<float> levels;
    juce::Array<float> overview;
    juce::Array<juce::Colour> overviewColours;
    int shownVersion = -1;
    bool wasRunning = false;
    bool dragArmed = false;
    // What missingInput said at the last tick of a running INPUT take.
    juce::String inputMissing;

private:
    // What the picture shows while no take runs: it is drawn anew only when
    // this changes, and on every tick while a take runs.
    struct Still
    {
        const RootSample* take = nullptr;
        int from = 0;
        size_t marks = 0;
        int version = -1;
        bool operator== (const Still&) const = default;
    };
    std::optional<Still> shownStill;

    void takeClicked();
    void delClicked();
    void rebuildOverview();
    void showText (juce::Button& button, const juce::String& text);
    const std::vector<VellBrisancaProcessor::HuellaMark>& marksInEffect() const;
};
} // namespace vell::brisanca::ui
