#pragma once

// Helpers for the AMALGAMA view's tests: the view with its caches open, a rig
// of processor and view at the editor's size recording status lines, analysed
// sounds and sound files made in the test.

#include "amalgama/MorphView.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/KitTestKit.h"
#include "tests/SoundFixtures.h"

#include <cmath>

namespace vell::testkit
{
// The view with its caches and gesture state open; an external drag of the
// hybrid is recorded instead of started.
class OpenMorphView : public vell::brisanca::ui::MorphView
{
public:
    using MorphView::MorphView;
    using MorphView::dragOver;
    using MorphView::dropSlot;
    using MorphView::gesture;
    using MorphView::imageSounds;
    using MorphView::laneImages;
    using MorphView::laneRects;
    using MorphView::levelTracks;
    using MorphView::othersTrack;
    using MorphView::previewImage;
    using MorphView::shownLevel;
    using MorphView::shownPoint;
    using MorphView::sparks;
    using MorphView::takeOutButtons;
    using MorphView::useButton;
    using MorphView::listenButton;
    using MorphView::modeButtons;

    juce::Array<juce::File> dragged;

protected:
    void startFileDrag (const juce::File& file) override { dragged.add (file); }
};

// A mono buffer of `seconds` at 44.1 kHz: a tone at `hz`, optionally silent
// before `silentUntil` seconds.
inline juce::AudioBuffer<float> toneBuffer (double hz, double seconds, double silentUntil = 0.0)
{
    const int n = (int) (seconds * 44100.0);
    juce::AudioBuffer<float> buffer (1, n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / 44100.0;
        buffer.setSample (0, i, t < silentUntil ? 0.0f : 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * t));
    }
    return buffer;
}

// An analysed sound, as the loader makes them.
inline vell::brisanca::RootSamplePtr analysedTone (double hz, const juce::String& name, double seconds = 1.0,
                                                   double silentUntil = 0.0)
{
    const auto buffer = toneBuffer (hz, seconds, silentUntil);
    return vell::brisanca::makeRoot (buffer, buffer.getNumSamples(), 44100.0, name, {});
}

// A tone written as a WAV file named `fileName` into a fresh fixture folder.
inline juce::File toneFile (const juce::String& fileName, double hz = 440.0)
{
    return writeSoundFile (fixtureFolder ("vell-morph-view").getChildFile (fileName), toneBuffer (hz, 0.5), 44100.0);
}

// A processor and its AMALGAMA view at the editor's size, posting into `lines`.
struct MorphRig
{
    MorphRig()
    {
        view.setSize (966, 470);
        view.setVisible (true);
        view.onStatus = [this] (const juce::String& s) { lines.add (s); };
    }

    // Puts a sound straight into slot `slot` (A also becomes the wall sound).
    void fill (int slot, vell::brisanca::RootSamplePtr sound)
    {
        if (slot == 0)
            processor.root = sound;
        processor.morphSlots[(size_t) slot] = std::move (sound);
        processor.morphRegions[(size_t) slot] = { 0.0f, 1.0f };
        ++processor.morphVersion;
    }

    void fillTones (int count)
    {
        for (int i = 0; i < count; ++i)
            fill (i, analysedTone (110.0 * (i + 1), juce::String::charToString ((juce::juce_wchar) ('a' + i))));
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            view.timerCallback();
    }

    void press (juce::Point<float> p) { view.mouseDown (mouseAt (view, p, leftClick)); }
    void drag (juce::Point<float> p) { view.mouseDrag (mouseAt (view, p, leftClick)); }
    void release (juce::Point<float> p) { view.mouseUp (mouseAt (view, p, leftClick)); }
    void doubleClick (juce::Point<float> p) { view.mouseDoubleClick (mouseAt (view, p, leftClick, 2)); }

    juce::Image paint() { return drawn (view); }

    VellBrisancaProcessor processor;
    OpenMorphView view { processor };
    juce::StringArray lines;
};
} // namespace vell::testkit
