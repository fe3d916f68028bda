// Knobs that scale the signal (LEVEL, the ECHO and SPACE sends with their duck
// and wet, the VOCODER mix) swept while a note sounds: the output moves no
// more from one sample to the next than the held sound itself does, so the
// sweep never steps once per sub-block.

#include "tests/EngineTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca;
using vell::brisanca::testkit::Rig;

namespace
{
constexpr int rampRate = 44100;
constexpr int rampBlock = 2048; // long sub-blocks make a stepped knob plain to see

// A pure 30 Hz sine of whole cycles, read back as it is at note 60: its own
// sample-to-sample step is small, so a knob step stands out against it.
RootSamplePtr lowSine()
{
    std::vector<float> v ((size_t) rampRate * 4);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 30.0 * (double) i / rampRate));
    return testkit::makeSound (std::move (v), rampRate);
}

// The largest sample-to-sample step of either side over one second while the
// knob goes from `from` to `to` (held when they are equal), after the note settled.
float largestKnobStep (int knob, float from, float to)
{
    Rig rig (rampRate, rampBlock);
    rig.setSound (lowSine());
    rig.dryChain();
    rig.set (P::read, 2.0f);
    rig.set (P::drift, 0.0f);
    rig.set (P::attack, 0.05f);
    rig.set (P::voc_modulator, 1.0f); // the vocoder hears the wall sound
    rig.set (knob, from);
    rig.noteOn (60);
    rig.run (rampRate / 2);

    const size_t start = rig.left.size();
    for (int done = 0; done < rampRate; done += rampBlock)
    {
        rig.set (knob, from + (to - from) * (float) (done + rampBlock) / (float) rampRate);
        rig.block (rampBlock);
    }

    float largest = 0.0f;
    for (size_t i = start; i < rig.left.size(); ++i)
        largest = std::max ({ largest, std::abs (rig.left[i] - rig.left[i - 1]), std::abs (rig.right[i] - rig.right[i - 1]) });
    return largest;
}
} // namespace

TEST (EngineKnobRamp, SweepingAGainKnobStepsNoMoreThanTheSoundItself)
{
    for (int knob : { (int) P::level, (int) P::echo_mix, (int) P::space_mix, (int) P::voc_mix })
    {
        const float held = std::max (largestKnobStep (knob, 0.0f, 0.0f), largestKnobStep (knob, 1.0f, 1.0f));
        ASSERT_GT (held, 0.0f) << specs()[(size_t) knob].id;
        EXPECT_LE (largestKnobStep (knob, 0.0f, 1.0f), held * 1.05f) << specs()[(size_t) knob].id;
        EXPECT_LE (largestKnobStep (knob, 1.0f, 0.0f), held * 1.05f) << specs()[(size_t) knob].id;
    }
}
