// Times the AMALGAMA view on the software renderer: the paint of one frame at
// 966 x 470 and at 1.8x, with eight slots, 400 sparks and the hybrid in the
// wall, in each mode; and the two costly timer ticks, one that rebuilds the
// preview and the level tracks (the point easing) and one that also rebuilds
// all eight lane pictures (eight new sound objects).
//
// Prints per case the median and worst CPU milliseconds and the heap
// allocations per frame after the first (median and largest), for the view's
// own paint and for the view with its buttons; and the largest count of the
// paint into an empty clip, which is what the view's own code allocates.
//
// Usage: morph_view_bench [--frames N]

#include "MorphScenes.h"

#include "engine/BrisancaEngine.h"
#include "ui/kit/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "CpuFigures.h"

using namespace vell::brisanca;
using vell::bench::SceneView;

namespace
{
void print (const char* name, const Figures& f, const Figures& dry = {})
{
    std::printf ("%-48s %9.2f %9.2f %8ld %8ld %8ld\n", name, f.median, f.worst, f.allocations, f.mostAllocations,
                 dry.mostAllocations);
}

// Eight slots, the hybrid in the wall, 400 sparks.
void busyScene (VellBrisancaProcessor& p, SceneView& view, int mode)
{
    vell::bench::fillSlots (p, 8, { 0.05f, 0.08f }, mode);
    p.hybrid = vell::bench::sceneHybrid();
    p.applyRoot (p.hybrid);
    p.engine.headPosition.store (0.3f);
    p.engine.outputLevel.store (0.4f);
    view.settle();
    vell::bench::addSparks (view, ui::MorphView::maxSparks);
}
} // namespace

int main (int argc, char** argv)
{
    int frames = 200;
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--frames")
            frames = std::max (1, juce::String (argv[i + 1]).getIntValue());

    juce::ScopedJuceInitialiser_GUI init;
    LookAndFeel look;
    std::printf ("%-48s %9s %9s %8s %8s %8s\n", "case", "median ms", "worst ms", "allocs", "largest", "no px");

    for (int mode = 0; mode < 4; ++mode)
    {
        const char* modeName = morphModeNames[(size_t) mode];
        VellBrisancaProcessor processor;
        SceneView view (processor);
        view.setLookAndFeel (&look);
        view.setSize (966, 470);
        busyScene (processor, view, mode);

        for (float scale : { 1.0f, 1.8f })
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (966 * scale), juce::roundToInt (470 * scale), true,
                               juce::SoftwareImageType());
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            view.paint (g); // the first frame may fill the framework's caches
            juce::Graphics nowhere (image);
            nowhere.addTransform (juce::AffineTransform::scale (scale));
            nowhere.reduceClipRegion (juce::Rectangle<int>());

            const auto own = measure (frames, [&] { view.paint (g); });
            const auto dry = measure (frames, [&] { view.paint (nowhere); });
            const auto all = measure (frames, [&] { view.paintEntireComponent (g, false); });
            const auto label = juce::String (modeName) + " at " + juce::String (scale, 1) + "x";
            print ((label + ", paint").toRawUTF8(), own, dry);
            print ((label + ", paint with buttons").toRawUTF8(), all);
        }

        // The point easing: preview and tracks, no lane picture.
        const auto easing = measure (
            std::max (frames / 4, 5), [&] { view.timerCallback(); },
            [&] {
                view.settle();
                processor.morphPoint = -processor.morphPoint;
            });
        print ((juce::String (modeName) + ", tick: preview + tracks").toRawUTF8(), easing);

        // Eight new sound objects: all lane pictures, the preview and the tracks.
        const auto lanes = measure (
            std::max (frames / 4, 5), [&] { view.timerCallback(); },
            [&] {
                view.settle();
                for (auto& slot : processor.morphSlots)
                    slot = std::make_shared<RootSample> (*slot);
                ++processor.morphVersion;
            });
        print ((juce::String (modeName) + ", tick: 8 lane pictures + preview").toRawUTF8(), lanes);
        view.setLookAndFeel (nullptr);
    }
    return 0;
}
