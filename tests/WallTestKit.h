#pragma once

// Helpers for the wall view's tests: an analysed sound made by hand, a
// processor with a visible wall at the editor's size, and mouse events.

#include "processor/VellBrisancaProcessor.h"
#include "tests/KitTestKit.h"
#include "ui/views/Wall.h"

#include <cmath>
#include <memory>

namespace vell::testkit
{
// A sound of `seconds` at `rate`: a quiet sine, with a spectrum of `frames`
// frames (none for 0) and a level curve of 256 values `level(j)`.
inline vell::brisanca::RootSamplePtr wallSound (
    double seconds = 3.0, double rate = 44100.0, int frames = 256,
    const std::function<float (int)>& level = [] (int) { return 0.25f; })
{
    auto s = std::make_shared<vell::brisanca::RootSample>();
    s->samples.resize ((size_t) (seconds * rate));
    for (size_t i = 0; i < s->samples.size(); ++i)
        s->samples[i] = 0.5f * (float) std::sin (0.05 * (double) i);
    s->sampleRate = rate;
    s->name = "stone";
    for (int f = 0; f < frames; ++f)
    {
        std::array<float, 64> bands {};
        for (int b = 0; b < 64; ++b)
            bands[(size_t) b] = (float) ((f + b) % 10) / 10.0f;
        s->spectrum.push_back (bands);
    }
    for (int j = 0; j < 256; ++j)
        s->level.push_back (level (j));
    return s;
}

// A processor and its wall at w x h, visible, with no sound.
struct WallRig
{
    explicit WallRig (int w = 578, int h = 414)
    {
        wall.setBounds (0, 0, w, h);
        wall.setVisible (true);
    }

    // Lays `sound` into the wall and lets one frame follow it.
    void install (vell::brisanca::RootSamplePtr sound)
    {
        processor.applyRoot (std::move (sound));
        frame();
    }

    // One frame, 1/60 s after the last.
    void frame()
    {
        now += 1.0 / 60.0;
        wall.step (now);
    }

    float normalised (int index) const { return processor.params[(size_t) index]->getValue(); }
    float plain (int index) const { return processor.rawValues[(size_t) index]->load(); }

    double now = 1000.0;
    VellBrisancaProcessor processor;
    vell::brisanca::ui::Wall wall { processor };
};

// A mouse event on `c` at `position` whose button went down at `downAt`.
inline juce::MouseEvent dragEvent (juce::Component& c, juce::Point<float> downAt, juce::Point<float> position,
                                   juce::ModifierKeys mods = leftClick)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downAt, now, 1, downAt != position);
}

// A whole press, drag and release on `c` from `from` by `by`.
inline void dragAcross (juce::Component& c, juce::Point<float> from, juce::Point<float> by,
                        juce::ModifierKeys mods = leftClick)
{
    c.mouseDown (dragEvent (c, from, from, mods));
    for (int k = 1; k <= 4; ++k)
        c.mouseDrag (dragEvent (c, from, from + by * ((float) k / 4.0f), mods));
    c.mouseUp (dragEvent (c, from, from + by, mods));
}
} // namespace vell::testkit
