// Times the acknowledgements page's frames as the software renderer paints
// them: N frames 33 ms apart from the moment the page is shown (the fades,
// then the glow), at the canvas size 1000 x 640 and at 1.8x. Prints the
// median and the worst frame in CPU milliseconds and the heap allocations per
// frame after the first (median and largest): of the whole paint, and into an
// empty clip, which is what the page's own code allocates.
//
// Usage: thanks_bench [--frames N]

#include "tests/AllocationCounter.h"
#include "ui/editor/ThanksPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CpuFigures.h"

namespace
{
void run (int frames, float scale)
{
    juce::Component parent;
    parent.setSize (1000, 640);
    vell::thanks::Page page ("VELL BRISANCA");
    page.setBounds (parent.getLocalBounds());

    juce::Image image (juce::Image::ARGB, juce::roundToInt (1000 * scale), juce::roundToInt (640 * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    juce::Graphics nowhere (image);
    nowhere.addTransform (juce::AffineTransform::scale (scale));
    nowhere.reduceClipRegion (juce::Rectangle<int>());

    int frame = 0;
    const auto nextFrame = [&] { page.clock = 0.033f * (float) (frame++ % frames); };

    // The first frame draws the backdrop images and fills the glyph cache.
    nextFrame();
    const auto first = measure (1, [&] { page.paintEntireComponent (g, false); });
    const auto drawn = measure (frames, [&] { page.paintEntireComponent (g, false); }, nextFrame);
    const auto dry = measure (frames, [&] { page.paint (nowhere); }, nextFrame);

    std::printf ("%4.1fx  %d frames  median %6.2f ms   worst %6.2f ms   allocations per frame: median %ld, largest %ld;"
                 " into an empty clip: largest %ld   (first frame %.2f ms, %ld allocations)\n",
                 scale, frames, drawn.median, drawn.worst, drawn.allocations, drawn.mostAllocations, dry.mostAllocations,
                 first.median, first.allocations);
}
} // namespace

int main (int argc, char** argv)
{
    int frames = 200;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--frames") == 0)
            frames = std::max (2, std::atoi (argv[i + 1]));

    juce::ScopedJuceInitialiser_GUI init;
    run (frames, 1.0f);
    run (frames, 1.8f);
    return 0;
}
