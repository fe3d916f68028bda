// Paints of the views on each page as the editor's timers run them, into
// software images at 1x and through a 1.8 scale, with the most each view can
// show: every effect on, 32 vocoder bands, 16 chords, four rings of 32 steps,
// twelve sparks on twelve ledges; and the wall with a 60 s sound, DENSITY 1,
// 1024 grains a frame and 1600 sparks.
//
//   views_bench [FRAMES]
//
// Per page and scale: the CPU milliseconds of one frame's paint of every view
// of the page (median and worst; each view is ticked first, untimed), the
// median of the ticks alone, and the heap allocations per paint after the
// first frame (median and largest): of the whole paint, and into an empty clip,
// which is what the views' own code allocates before any pixel is touched.
// For the wall the same for its paint and its light renderer alone, and its
// frame step. One thread.

#include "ViewsRig.h"
#include "WallScenes.h"
#include "ui/views/ChordStrip.h"
#include "ui/views/EnvelopeView.h"
#include "ui/views/RingsView.h"
#include "ui/views/VortexView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CpuFigures.h"

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

namespace
{
struct Page
{
    const char* name;
    std::vector<juce::Component*> views;
};

// Software images at `scale` times the views' sizes, with contexts that draw
// into them and contexts whose clip is empty.
struct Canvas
{
    Canvas (const std::vector<juce::Component*>& views, float scale)
    {
        for (auto* view : views)
        {
            const auto& image = images.emplace_back (juce::Image::ARGB, juce::roundToInt ((float) view->getWidth() * scale),
                                                     juce::roundToInt ((float) view->getHeight() * scale), true,
                                                     juce::SoftwareImageType());
            drawn.push_back (std::make_unique<juce::Graphics> (image));
            drawn.back()->addTransform (juce::AffineTransform::scale (scale));
            nowhere.push_back (std::make_unique<juce::Graphics> (image));
            nowhere.back()->addTransform (juce::AffineTransform::scale (scale));
            nowhere.back()->reduceClipRegion (juce::Rectangle<int>());
        }
    }

    // Each view with its children, as the editor paints it.
    void paintAll (const std::vector<juce::Component*>& views)
    {
        for (size_t i = 0; i < views.size(); ++i)
            views[i]->paintEntireComponent (*drawn[i], false);
    }

    // Each view's own paint into an empty clip (the framework would skip a
    // component whose clip is empty).
    void paintNowhere (const std::vector<juce::Component*>& views)
    {
        for (size_t i = 0; i < views.size(); ++i)
            views[i]->paint (*nowhere[i]);
    }

    std::vector<juce::Image> images;
    std::vector<std::unique_ptr<juce::Graphics>> drawn, nowhere;
};

void printHeader()
{
    std::printf ("%-22s %6s %10s %10s %10s %12s %12s\n", "view", "scale", "median ms", "worst ms", "tick ms",
                 "allocs (max)", "no px (max)");
}

void printRow (const char* name, float scale, const Figures& paint, double tickMs, const Figures& dry)
{
    const auto allocs = juce::String (paint.allocations) + " (" + juce::String (paint.mostAllocations) + ")";
    const auto own = juce::String (dry.allocations) + " (" + juce::String (dry.mostAllocations) + ")";
    std::printf ("%-22s %6.1f %10.3f %10.3f %10.3f %12s %12s\n", name, scale, paint.median, paint.worst, tickMs,
                 allocs.toRawUTF8(), own.toRawUTF8());
}

void pageRows (const Page& page, int frames)
{
    auto tick = [&page]
    {
        for (auto* view : page.views)
            dynamic_cast<juce::Timer*> (view)->timerCallback();
    };
    for (const float scale : { 1.0f, 1.8f })
    {
        Canvas canvas (page.views, scale);
        tick();
        canvas.paintAll (page.views); // the first frame fills the caches

        const auto paint = measure (frames, [&] { canvas.paintAll (page.views); }, tick);
        const auto dry = measure (frames, [&] { canvas.paintNowhere (page.views); }, tick);
        const auto ticks = measure (frames, tick);
        printRow (page.name, scale, paint, ticks.median, dry);
    }
}

void wallRows (int frames)
{
    vell::bench::WallStage stage (vell::bench::wallSound (60.0));
    stage.processor.params[P::grain_density]->setValueNotifyingHost (1.0f);
    stage.run (10, false);
    auto& wall = *stage.wall;
    auto step = [&]
    {
        stage.pushGrains (Wall::maxEvents);
        wall.step (stage.now += 1.0 / 60.0);
    };
    for (int i = 0; i < 30; ++i) // up to the most sparks
        step();

    std::printf ("\nwall 578x414: 60 s sound, DENSITY 1, 1024 grains a frame\n");
    printHeader();
    for (const float scale : { 1.0f, 1.8f })
    {
        const std::vector<juce::Component*> views { &wall }; // made here, not inside the counted paints
        Canvas canvas (views, scale);
        canvas.paintAll (views); // the first frame sizes the light buffer

        const auto paint = measure (frames, [&] { canvas.paintAll (views); }, step);
        const auto dry = measure (frames, [&] { canvas.paintNowhere (views); }, step);
        const auto anima = measure (frames, [&] { wall.paintAnima (*canvas.drawn[0]); }, step);
        const auto steps = measure (frames, step);
        printRow ("wall", scale, paint, steps.median, dry);
        printRow ("wall: light renderer", scale, anima, steps.median, {});
        std::printf ("%-22s %6.1f sparks %zu, frame step allocations (max) %ld\n", "", scale, wall.sparks.size(), steps.mostAllocations);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const int frames = argc > 1 ? std::max (std::atoi (argv[1]), 1) : 300;
    juce::ScopedJuceInitialiser_GUI gui;

    VellBrisancaProcessor p;
    viewsrig::dress (p);
    viewsrig::set (p, P::voc_bands, 32.0f);
    viewsrig::set (p, P::rem_sparks, 12.0f);
    viewsrig::set (p, P::rem_gates, 12.0f);
    viewsrig::set (p, P::rem_range, 4.0f);
    for (int r = 0; r < 4; ++r)
    {
        viewsrig::set (p, P::euc1_on + 6 * r, 1.0f);
        viewsrig::set (p, P::euc1_steps + 6 * r, 32.0f);
        viewsrig::set (p, P::euc1_pulses + 6 * r, (float) (5 + 4 * r));
    }
    viewsrig::play (p, 2.0);
    viewsrig::clipOf (p, { "Am7", "Dm9", "G7", "Cmaj7", "Fmaj7", "Bm7b5", "E7", "Am", "Am7", "Dm9", "G7", "Cmaj7", "Fmaj7",
                           "Bm7b5", "E7sus4", "Am(add9)" });

    std::vector<std::unique_ptr<juce::Component>> keep;
    auto add = [&keep] (std::unique_ptr<juce::Component> view, juce::Rectangle<int> size)
    {
        view->setBounds (size);
        view->setVisible (true);
        return keep.emplace_back (std::move (view)).get();
    };
    auto scope = [&] (FxScope::Kind kind)
    {
        return add (std::make_unique<FxScope> (p, kind), kind == FxScope::Kind::vocoder ? viewsrig::vocoderSize : viewsrig::scopeSize);
    };

    const Page pages[] {
        { "FX", { scope (FxScope::Kind::fx1), scope (FxScope::Kind::fx2), scope (FxScope::Kind::echo) } },
        { "OUT", { scope (FxScope::Kind::space), scope (FxScope::Kind::master) } },
        { "VOC", { scope (FxScope::Kind::vocoder) } },
        { "PLAYER",
          { add (std::make_unique<ChordStrip> (p), viewsrig::stripSize), add (std::make_unique<RingsView> (p), viewsrig::ringsSize),
            add (std::make_unique<VortexView> (p), viewsrig::vortexSize),
            add (std::make_unique<EnvelopeView> (p), viewsrig::envelopeSize) } },
    };

    std::printf ("views_bench: %d frames, software renderer, CPU time of one thread\n", frames);
    printHeader();
    for (const auto& page : pages)
        pageRows (page, frames);
    wallRows (frames);
    return 0;
}
