#pragma once

// Helpers for the SHORE view's tests: the view with its DELETE menu recorded
// instead of shown, and a rig of processor and view at the editor's size with
// stones laid from small sound files, its own clock and its status lines.

#include "shore/ShoreMapGeometry.h"
#include "shore/SonicMap.h"
#include "tests/KitTestKit.h"
#include "tests/SoundFixtures.h"

#include <cmath>

namespace vell::testkit
{
class OpenSonicMap : public vell::brisanca::ui::SonicMap
{
public:
    using SonicMap::SonicMap;

    juce::Array<juce::File> menus; // the files DELETE menus were opened on

protected:
    void showDeleteMenu (const juce::File& file) override { menus.add (file); }
};

// A short tone written as a WAV file at `file`.
inline juce::File stoneSoundFile (const juce::File& file, double hz = 330.0, double seconds = 0.2)
{
    const int n = (int) (seconds * 44100.0);
    juce::AudioBuffer<float> buffer (1, n);
    for (int i = 0; i < n; ++i)
        buffer.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0));
    return writeSoundFile (file, buffer, 44100.0);
}

struct MapRig
{
    static constexpr int w = 578, h = 414;

    struct StoneSpec
    {
        juce::String name; // file name in `folder`
        float x, y;        // map coordinates
        int type = 0;
    };

    explicit MapRig (juce::File stoneFolder = fixtureFolder ("vell-shore-map")) : folder (stoneFolder)
    {
        view.setSize (w, h);
        view.onStatus = [this] (const juce::String& s) { lines.add (s); };
        processor.onStatus = [this] (const juce::String& s) { processorLines.add (s); };
        view.msClock = [this] { return now; };
    }

    // Writes a sound file for each stone (unless it exists), lays the stones on
    // the shore in this order and lets the view copy them.
    void lay (std::initializer_list<StoneSpec> specs)
    {
        juce::Array<vell::brisanca::Shore::Stone> list;
        double hz = 220.0;
        for (const auto& spec : specs)
        {
            const auto file = folder.getChildFile (spec.name);
            if (! file.existsAsFile())
                stoneSoundFile (file, hz);
            hz *= 1.25;
            vell::brisanca::Shore::Stone stone;
            stone.path = file.getFullPathName();
            stone.x = spec.x;
            stone.y = spec.y;
            stone.type = spec.type;
            stone.seconds = 0.2f;
            list.add (stone);
        }
        {
            const juce::ScopedLock sl (processor.shore.lock);
            processor.shore.stones = list;
        }
        processor.shore.folder = folder;
        view.timerCallback();
    }

    juce::File fileOf (int stone) const { return juce::File (view.stones[stone].path); }

    juce::Point<float> at (int stone) const
    {
        const auto& s = view.stones.getReference (stone);
        return vell::brisanca::ui::mapPoint (w, h, s.x, s.y);
    }

    void press (juce::Point<float> p, juce::ModifierKeys mods = leftClick) { view.mouseDown (mouseAt (view, p, mods)); }
    void drag (juce::Point<float> p, juce::ModifierKeys mods = leftClick) { view.mouseDrag (mouseAt (view, p, mods)); }
    void release (juce::Point<float> p, juce::ModifierKeys mods = leftClick) { view.mouseUp (mouseAt (view, p, mods)); }

    void tick (double advanceMs = 33.0)
    {
        now += advanceMs;
        view.timerCallback();
    }

    juce::String lastLine() const { return lines.isEmpty() ? juce::String() : lines[lines.size() - 1]; }

    juce::File folder;
    VellBrisancaProcessor processor;
    OpenSonicMap view { processor };
    juce::StringArray lines, processorLines;
    double now = 10000.0;
};

inline const juce::ModifierKeys shiftClick { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
} // namespace vell::testkit
