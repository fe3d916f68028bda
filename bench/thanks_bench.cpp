// Times the acknowledgements page's frames as the software renderer paints
// them: N frames 33 ms apart from the moment the page is shown (the fades,
// then the glow), at the canvas size 1000 x 640 and at 1.8x. Prints the
// median and the worst frame in milliseconds and the heap allocations per
// frame (median and largest), counting every allocator of the C library.
//
// Usage: thanks_bench [--frames N]

#include "tests/AllocationCounter.h"
#include "ui/editor/ThanksPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

//==============================================================================
namespace
{
using Clock = std::chrono::steady_clock;

template <typename T>
T medianOf (std::vector<T> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

void run (int frames, float scale)
{
    juce::Component parent;
    parent.setSize (1000, 640);
    vell::thanks::Page page ("VELL BRISANCA");
    page.setBounds (parent.getLocalBounds());

    juce::Image image (juce::Image::ARGB, juce::roundToInt (1000 * scale), juce::roundToInt (640 * scale), true,
                       juce::SoftwareImageType());

    std::vector<double> times;
    std::vector<long> counts;
    for (int f = 0; f < frames; ++f)
    {
        page.clock = 0.033f * (float) f;
        const auto start = Clock::now();
        counts.push_back (vell::testkit::allocationsDuring (
            [&]
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                page.paintEntireComponent (g, false);
            },
            vell::testkit::Counted::everyThread));
        times.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }

    // The first frame draws the backdrop images and fills the glyph cache;
    // it is shown apart.
    std::printf ("%4.1fx  %d frames  median %6.2f ms   worst %6.2f ms   allocations per frame: median %ld, largest %ld"
                 "   (first frame %.2f ms, %ld allocations)\n",
                 scale, frames, medianOf (times), *std::max_element (times.begin() + 1, times.end()), medianOf (counts),
                 *std::max_element (counts.begin() + 1, counts.end()), times.front(), counts.front());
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
