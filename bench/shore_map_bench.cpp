// Times the SHORE map's paint on the software renderer: one frame at
// 578 x 414 and at 1.8x, with 500 stones and with 3000, CURRENT on with its
// reach, a full trail, a label and 40 HUELLA marks, the clock moving between
// frames from where the aurora's band crosses the middle of the view (where
// it covers the most).
//
// Prints per case the median and worst CPU milliseconds per frame and the heap
// allocations per frame after the first (median, and the largest in brackets):
// of the whole paint, and of the paint with nothing to draw into (an empty
// clip), which is what the view's own code and the framework's drawing calls
// allocate before any pixel is touched.
//
// Usage: shore_map_bench [--frames N]

#include "ShoreScenes.h"

#include "ui/kit/LookAndFeel.h"

#include <algorithm>
#include <cstdio>

#include "CpuFigures.h"

using namespace vell::brisanca;

int main (int argc, char** argv)
{
    int frames = 200;
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--frames")
            frames = std::max (1, juce::String (argv[i + 1]).getIntValue());

    const auto home = juce::File::createTempFile ("shore-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI init;
    LookAndFeel look;
    const auto folder = home.getChildFile ("shore");
    folder.createDirectory();

    std::printf ("%-36s %9s %9s %14s %14s\n", "case", "median ms", "worst ms", "allocs", "allocs, no px");
    for (const int count : { 500, 3000 })
    {
        VellBrisancaProcessor processor;
        ui::SonicMap map (processor);
        map.setLookAndFeel (&look);
        map.setSize (578, 414);
        map.setVisible (true);
        vell::bench::layShore (processor, folder, vell::bench::sceneStones (count, folder));
        map.timerCallback();
        vell::bench::huellaScene (processor, 40);
        vell::bench::currentScene (processor, map, 0.4f, 0.55f);
        map.timerCallback();
        map.clock = 32.0f;
        const auto trail = map.trail;

        // A tick moves the clock and the snow; the trail is put back full.
        const auto nextFrame = [&]
        {
            map.timerCallback();
            map.trail = trail;
        };

        for (const float scale : { 1.0f, 1.8f })
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (578 * scale), juce::roundToInt (414 * scale), true,
                               juce::SoftwareImageType());
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            map.paint (g); // the first frame fills the caches

            const auto drawn = measure (frames, [&] { map.paint (g); }, nextFrame);

            juce::Graphics nowhere (image);
            nowhere.addTransform (juce::AffineTransform::scale (scale));
            nowhere.reduceClipRegion (juce::Rectangle<int>());
            const auto dry = measure (frames, [&] { map.paint (nowhere); }, nextFrame);

            const auto name = juce::String (count) + " stones at " + juce::String (scale, 1) + "x";
            const auto allocs = juce::String (drawn.allocations) + " (" + juce::String (drawn.mostAllocations) + ")";
            const auto own = juce::String (dry.allocations) + " (" + juce::String (dry.mostAllocations) + ")";
            std::printf ("%-36s %9.2f %9.2f %14s %14s\n", name.toRawUTF8(), drawn.median, drawn.worst, allocs.toRawUTF8(),
                         own.toRawUTF8());
        }
        map.setLookAndFeel (nullptr);
    }
    home.deleteRecursively();
    return 0;
}
