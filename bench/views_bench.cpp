// Ticks and paints of the views on each page, as the editor's 33 ms timers
// would run them, into software images at 1x and through a 1.8 scale:
//
//   views_bench [FRAMES]
//
// prints, per page and scale, the median and worst milliseconds of one frame
// (every view of the page ticked once and painted once). One thread.

#include "ViewsRig.h"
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
    std::sort (times.begin(), times.end());
    return { times[times.size() / 2], times.back() };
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
    return 0;
}
