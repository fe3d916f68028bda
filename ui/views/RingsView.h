#pragma once

// The EUCLID section's picture and touch surface: four concentric rings (A
// outermost) with their hits joined, the step the player is on, a flash on
// every note a ring plays, the chord (or EUCLID) in the middle and a line of
// figures per ring at the right. Click a ring or its line to pick it, drag
// round it for ROTATE, up or down from its line (or the wheel) for PULSES,
// double-click to switch it on or off.

#include "ui/views/CachedLayer.h"
#include "ui/views/KeptText.h"
#include "ui/views/Pen.h"
#include "ui/views/PlayerViewBase.h"

#include <array>
#include <functional>
#include <tuple>
#include <utility>

namespace vell::brisanca::ui
{
class RingsView : public PlayerViewBase
{
public:
    explicit RingsView (VellBrisancaProcessor& processor);
    ~RingsView() override;

    void paint (juce::Graphics&) override;
    void tick() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    std::function<void (int)> onRingChosen;
    int chosenRing = 0;
    int hitCounts[4] {};
    float hitFlash[4] {};
    float dragStartAngle = 0.0f;
    float dragStartY = 0.0f;
    int dragStartRotate = 0;
    int dragStartPulses = 0;
    bool dragRotates = false;
    bool dragArmed = false; // the last press hit a ring or a line

private:
    // Sets parameter `index` to plain `value` as one gesture, and the picture at once.
    void set (int index, float value);
    void choose (int ring);
    float pointerAngle (juce::Point<float> position) const;

    // Kept from frame to frame, so that painting allocates nothing.
    juce::Path hitsPath;
    CachedLayer glow; // the glow at the centre (a shading set on a context allocates)
    std::array<KeptStroke, 4> hitLines;
    std::array<KeptText, 4> ringLetters, rowLetters, rowCounts, rowSettings;
    KeptText centreText;
    std::array<CachedText<std::pair<int, int>>, 4> counts;             // pulses, steps
    std::array<CachedText<std::tuple<int, int, bool>>, 4> settingLines; // rate, note, on

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RingsView)
};
} // namespace vell::brisanca::ui
