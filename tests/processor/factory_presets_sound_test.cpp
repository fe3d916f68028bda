// Every factory preset sounds: a chord on a fixed wall sound for 3 s (or, for
// a PLAYER preset, the player alone with the host running) gives finite
// output, never above full scale, and never silence.

#include "engine/BrisancaEngine.h"
#include "processor/FactoryPresets.h"
#include "tests/ClockedProcessor.h"
#include "tests/EngineTestKit.h"
#include "tests/PlayHeads.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca;

namespace
{
// A wall sound with a pitch, a rise and noise in it, the same for every preset.
RootSamplePtr presetWallSound()
{
    std::vector<float> samples (44100 * 3);
    juce::Random random (7);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double t = (double) i / 44100.0;
        samples[i] = (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)
                              + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 331.0 * t) * std::min (1.0, t)
                              + 0.1 * (random.nextFloat() * 2.0 - 1.0));
    }
    return testkit::makeSound (std::move (samples));
}

class FactoryPresetSound : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (FactoryPresetSound, AChordSounds)
{
    const int index = GetParam();
    const auto& preset = getFactoryPresets()[(size_t) index];

    // PLAYER presets play themselves with the host running; the others get a chord.
    const bool playsItself = preset.category == "PLAYER";
    vell::testkit::RunningHost host;
    vell::testkit::ClockedProcessor p;
    if (playsItself)
        p.setPlayHead (&host);
    p.prepareToPlay (44100.0, 512);
    p.applyRoot (presetWallSound());
    p.loadFactoryPreset (index, false);
    p.tick();

    // A vocoder that listens to the input gets a voice to listen to.
    const bool speaks = p.rawValues[P::voc_modulator]->load() < 0.5f && p.rawValues[P::voc_mix]->load() > 0.0f;

    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (11);
    double sumSquares = 0.0;
    float peak = 0.0f;
    bool finite = true;
    const int blocks = (3 * 44100) / 512;

    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        if (speaks)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, 0.3f * std::sin ((float) (b * 512 + i) * 0.05f) * (random.nextFloat() * 2.0f - 1.0f));

        juce::MidiBuffer midi;
        if (b == 0 && ! playsItself)
            for (int note : { 48, 55, 60, 64 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        p.processBlock (buffer, midi);
        host.ppq += 512.0 / 44100.0 * 2.0;
        if (b % 3 == 0)
            p.tick();

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                const float x = buffer.getSample (ch, i);
                finite = finite && std::isfinite (x);
                peak = std::max (peak, std::abs (x));
                sumSquares += (double) x * x;
            }
    }

    const double rms = std::sqrt (sumSquares / (2.0 * blocks * 512));
    EXPECT_TRUE (finite) << preset.name;
    EXPECT_LE (peak, 1.0f) << preset.name;
    EXPECT_GT (20.0 * std::log10 (rms + 1e-12), -60.0) << preset.name;
}

INSTANTIATE_TEST_SUITE_P (EveryPreset, FactoryPresetSound, ::testing::Range (0, 150),
                          [] (const ::testing::TestParamInfo<int>& info) { return "preset" + std::to_string (info.param); });

TEST (FactoryPresetSound, NothingSoundsOnAfterThePlayerIsPreparedAgain)
{
    vell::testkit::RunningHost host;
    vell::testkit::ClockedProcessor p;
    p.setPlayHead (&host);
    p.prepareToPlay (44100.0, 512);
    p.applyRoot (presetWallSound());
    p.loadFactoryPreset (137, false); // "Stone Count" plays itself
    auto* rate = p.params[P::euc1_rate];
    rate->setValueNotifyingHost (rate->convertTo0to1 (7.0f)); // ring A a bar a step: its notes outlast the blocks here
    p.tick();

    juce::AudioBuffer<float> buffer (2, 512);
    for (int b = 0; b < 40; ++b)
    {
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        host.ppq += 512.0 / 44100.0 * 2.0;
    }
    ASSERT_GT (p.player.soundingCount, 0);

    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.player.soundingCount, 0);
    EXPECT_FALSE (p.player.running);
    EXPECT_EQ (p.player.beat, 0.0);
    for (const auto& voice : p.engine.voices)
        EXPECT_FALSE (voice.active);
}
