// Ticks and paints of the views on each page, as the editor's 33 ms timers
// would run them, into software images at 1x and through a 1.8 scale:
//
//   views_bench [FRAMES]
//
// prints, per page and scale, the median and worst milliseconds of one frame
// (every view of the page ticked once and painted once); then, for the wall
// at 1x and 1.8x (60 s sound, DENSITY 1, 1024 grains a frame, 1600 sparks),
// the median and worst milliseconds of its light renderer, its whole paint
// and its frame step, and the heap allocations of the last two after the
// first frame. One thread.

#include "tests/AllocationCounter.h"
#include "ViewsRig.h"
#include "WallScenes.h"
#include "ui/views/ChordStrip.h"
#include "ui/views/RingsView.h"
#include "ui/views/VortexView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

namespace
{
struct Page
{
    const char* name;
    std::vector<juce::Component*> views;
};

struct Figures
{
    double median = 0.0, worst = 0.0;
};

Figures figures (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    return { times[times.size() / 2], times.back() };
}

Figures measure (const Page& page, float scale, int frames)
{
    std::vector<juce::Image> images;
    for (auto* view : page.views)
        images.emplace_back (juce::Image::ARGB, juce::roundToInt ((float) view->getWidth() * scale),
                             juce::roundToInt ((float) view->getHeight() * scale), true, juce::SoftwareImageType());

    std::vector<double> times;
    for (int frame = 0; frame < frames + 5; ++frame)
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        for (size_t i = 0; i < page.views.size(); ++i)
        {
            dynamic_cast<juce::Timer*> (page.views[i])->timerCallback();
            images[i].clear (images[i].getBounds());
            juce::Graphics g (images[i]);
            g.addTransform (juce::AffineTransform::scale (scale));
            page.views[i]->paintEntireComponent (g, false);
        }
        if (frame >= 5) // the first frames warm the caches
            times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
    }
    return figures (std::move (times));
}

struct WallFigures
{
    Figures anima, paint, step;
    long paintAllocations = 0, stepAllocations = 0;
    size_t sparks = 0;
};

WallFigures measureWall (vell::bench::WallStage& stage, float scale, int frames)
{
    auto& wall = *stage.wall;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) wall.getWidth() * scale),
                       juce::roundToInt ((float) wall.getHeight() * scale), true, juce::SoftwareImageType());
    auto timed = [] (auto&& work)
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        work();
        return juce::Time::getMillisecondCounterHiRes() - start;
    };
    auto counted = [] (auto&& work)
    { return vell::testkit::allocationsDuring (work, vell::testkit::Counted::everyThread); };

    WallFigures result;
    std::vector<double> anima, paint, step;
    for (int frame = 0; frame < frames + 5; ++frame)
    {
        stage.pushGrains (Wall::maxEvents);
        const auto stepMs = timed ([&] { wall.step (stage.now += 1.0 / 60.0); });
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        const auto animaMs = timed ([&] { wall.paintAnima (g); });
        const auto paintMs = timed ([&] { wall.paintEntireComponent (g, false); });
        if (frame < 5) // the first frames warm the caches
            continue;
        anima.push_back (animaMs);
        paint.push_back (paintMs);
        step.push_back (stepMs);
    }

    stage.pushGrains (Wall::maxEvents);
    result.stepAllocations = counted ([&] { wall.step (stage.now += 1.0 / 60.0); });
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    result.paintAllocations = counted ([&] { wall.paintAnima (g); });
    result.anima = figures (anima);
    result.paint = figures (paint);
    result.step = figures (step);
    result.sparks = wall.sparks.size();
    return result;
}

void wallRows (int frames)
{
    vell::bench::WallStage stage (vell::bench::wallSound (60.0));
    stage.processor.params[P::grain_density]->setValueNotifyingHost (1.0f);
    stage.run (10, false);

    std::printf ("\nwall 578x414: %d frames a scale, 60 s sound, DENSITY 1, 1024 grains a frame\n", frames);
    std::printf ("%6s %-11s %10s %10s\n", "scale", "part", "median ms", "worst ms");
    for (const float scale : { 1.0f, 1.8f })
    {
        const auto f = measureWall (stage, scale, frames);
        const std::pair<const char*, Figures> rows[] { { "paintAnima", f.anima }, { "paint", f.paint }, { "step", f.step } };
        for (const auto& [part, figure] : rows)
            std::printf ("%6.1f %-11s %10.3f %10.3f\n", scale, part, figure.median, figure.worst);
        std::printf ("%6.1f sparks %zu, allocations after the first frame: step %ld, paintAnima %ld\n", scale, f.sparks,
                     f.stepAllocations, f.paintAllocations);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const int frames = argc > 1 ? std::max (std::atoi (argv[1]), 1) : 300;
    juce::ScopedJuceInitialiser_GUI gui;

    VellBrisancaProcessor p;
    viewsrig::dress (p);
    viewsrig::play (p, 2.0);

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
            add (std::make_unique<VortexView> (p), viewsrig::vortexSize) } },
    };

    std::printf ("views_bench: %d frames per page, software renderer, one thread\n", frames);
    std::printf ("%-8s %6s %10s %10s\n", "page", "scale", "median ms", "worst ms");
    for (const auto& page : pages)
        for (const float scale : { 1.0f, 1.8f })
        {
            const auto f = measure (page, scale, frames);
            std::printf ("%-8s %6.1f %10.3f %10.3f\n", page.name, scale, f.median, f.worst);
        }
    wallRows (frames);
    return 0;
}
