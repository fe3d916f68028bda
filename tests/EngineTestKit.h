#pragma once

// A small rig for driving the engine offline in tests: a block runner and
// MIDI helpers.

#include "engine/BrisancaEngine.h"
#include "tests/TestSounds.h"

#include <cmath>
#include <memory>
#include <vector>

namespace vell::brisanca::testkit
{
struct Rig
{
    explicit Rig (double rate = 44100.0, int block = 512)
    {
        engine = std::make_unique<BrisancaEngine>();
        engine->prepare (rate, block);
        out.setSize (2, engine->blockSize);
    }

    void setSound (RootSamplePtr s)
    {
        sound = std::move (s);
        engine->root.store (sound.get());
    }

    void set (int index, float value)
    {
        engine->params[index] = value;
    }

    // Sends off and the master bus neutral, its subsonic high-pass off: below
    // 0.89 the output is the voices after LEVEL, bit for bit, so a test can
    // check the voices alone.
    void dryChain()
    {
        set (P::echo_mix, 0.0f);
        set (P::space_mix, 0.0f);
        set (P::voc_mix, 0.0f);
        neutralMaster();
    }

    void neutralMaster()
    {
        set (P::master_glue, 0.0f);
        set (P::master_tape, 0.0f);
        set (P::master_tilt, 0.5f);
        set (P::master_volume, 1.0f);
        engine->master.subsonicOn = false;
    }

    // Renders one sub-block of n samples; the rendered stereo is appended to `left`/`right`.
    void block (int n, const juce::MidiBuffer& midi = {})
    {
        out.setSize (2, n, false, false, true);
        engine->process (out, nullptr, 0, midi, transport);
        left.insert (left.end(), out.getReadPointer (0), out.getReadPointer (0) + n);
        right.insert (right.end(), out.getReadPointer (1), out.getReadPointer (1) + n);
    }

    // Renders `samples` samples in full blocks (the last one shorter).
    void run (int samples)
    {
        while (samples > 0)
        {
            const int n = std::min (samples, engine->blockSize);
            block (n);
            samples -= n;
        }
    }

    void noteOn (int note, int velocity = 100, int at = 0, int n = -1)
    {
        juce::MidiBuffer m;
        m.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), at);
        block (n < 0 ? engine->blockSize : n, m);
    }

    void noteOff (int note, int at = 0, int n = -1)
    {
        juce::MidiBuffer m;
        m.addEvent (juce::MidiMessage::noteOff (1, note), at);
        block (n < 0 ? engine->blockSize : n, m);
    }

    int activeGrains (int voice) const
    {
        int count = 0;
        for (const auto& g : engine->voices[voice].grains)
            count += g.active ? 1 : 0;
        return count;
    }

    std::unique_ptr<BrisancaEngine> engine;
    RootSamplePtr sound;
    juce::AudioBuffer<float> out;
    BrisancaEngine::Transport transport;
    std::vector<float> left, right;
};
} // namespace vell::brisanca::testkit
