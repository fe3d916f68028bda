#include "processor/RootKey.h"

#include "engine/NoteName.h"
#include "processor/DetectPitch.h"
#include "processor/VellBrisancaProcessor.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
void post (const VellBrisancaProcessor& processor, const juce::String& text)
{
    if (processor.onStatus)
        processor.onStatus (text);
}
} // namespace

void applyRootKey (VellBrisancaProcessor& processor, double pitch)
{
    if (! (pitch >= 0.0) || ! std::isfinite (pitch))
    {
        post (processor, "ROOT KEY  |  NO CLEAR PITCH IN THIS SOUND (NOISE, A DRUM, A CHORD?): SET IT BY EAR");
        return;
    }

    const int note = (int) std::clamp (std::lround (pitch), 24L, 96L);
    const long cents = std::lround ((pitch - note) * 100.0);
    const int tune = (int) std::clamp (-cents, -100L, 100L);

    std::array<float, numParams> values {};
    for (size_t i = 0; i < (size_t) numParams; ++i)
        values[i] = processor.rawValues[i]->load();
    values[(size_t) P::root_key] = (float) note;
    values[(size_t) P::tune] = (float) tune;

    // Reading the parameter store's state first puts earlier changes into
    // their own step, so the new step holds only these two.
    processor.valueTreeState.copyState();
    processor.undoManager.beginNewTransaction ("ROOT KEY");
    processor.setValues (values, false);

    // The line tells what TUNE really made up, which the clamp may have cut.
    auto line = "ROOT KEY  |  " + noteName ((float) note);
    if (tune != 0)
        line << "  " << (tune < 0 ? "+" : "") << juce::String (-tune) << " CT (TUNE MADE UP FOR IT)";
    post (processor, line);
}

void detectRootKey (VellBrisancaProcessor& processor)
{
    const auto sound = processor.root;
    if (sound == nullptr || sound->samples.empty())
        return;

    const double start = processor.rawValues[(size_t) P::start]->load();
    const double end = processor.rawValues[(size_t) P::end]->load();
    applyRootKey (processor, detectPitch (*sound, start, end));
}
} // namespace vell::brisanca
