// A soak: one processor, an audio thread playing blocks with random notes,
// controllers and program changes, while this thread does what a user and a
// host do on the message thread (sounds, learns, state, hybrids, takes and
// their replay, shore folders, CURRENT) between upkeep ticks. Nothing may crash, no output sample
// may be NaN, and once the audio stops everything replaced is let go.
// VELL_SOAK_SECONDS sets its length (30 s by default).

#include "processor/VellBrisancaProcessor.h"
#include "tests/ClockedProcessor.h"
#include "tests/PlayHeads.h"
#include "tests/TestSounds.h"
#include "tests/SoundFixtures.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace vell::brisanca;
using vell::testkit::ClockedProcessor;

namespace
{
double soakSeconds()
{
    const auto* text = std::getenv ("VELL_SOAK_SECONDS");
    const double seconds = text != nullptr ? std::atof (text) : 0.0;
    return seconds > 0.0 ? seconds : 30.0;
}

// A folder of a few short tones, a shore to listen to.
juce::File shoreOfTones (const juce::String& name, double baseHz)
{
    const auto folder = vell::testkit::fixtureFolder (name);
    for (int i = 0; i < 4; ++i)
    {
        const auto tone = testkit::makeTone (0.4, 44100.0, baseHz * (1.0 + 0.25 * i));
        juce::AudioBuffer<float> buffer (1, (int) tone->samples.size());
        buffer.copyFrom (0, 0, tone->samples.data(), buffer.getNumSamples());
        vell::testkit::writeSoundFile (folder.getChildFile ("tone" + juce::String (i) + ".wav"), buffer, 44100.0);
    }
    return folder;
}
} // namespace

TEST (Soak, AudioAndMessageThreadsTogether)
{
    ClockedProcessor p;
    vell::testkit::RunningHost head;
    p.setPlayHead (&head);
    p.prepareToPlay (44100.0, 512);
    p.applyRoot (testkit::makeTone (2.0));

    const juce::File shores[] = { shoreOfTones ("soak-shore-a", 220.0), shoreOfTones ("soak-shore-b", 330.0) };
    const auto soundFile = shores[0].getChildFile ("tone1.wav");

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 }, badSamples { 0 };

    std::thread audio ([&]
    {
        juce::Random random (17);
        juce::AudioBuffer<float> buffer (2, 1024);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        while (running.load())
        {
            const int n = 1 + random.nextInt (1024);
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.2f - 0.1f); // a little input for takes and the vocoder

            midi.clear();
            for (int e = random.nextInt (4); --e >= 0;)
            {
                const int at = random.nextInt (n);
                const int kind = random.nextInt (10);
                const int channel = 1 + random.nextInt (2);
                if (kind < 5)
                    midi.addEvent (juce::MidiMessage::noteOn (channel, 30 + random.nextInt (60), (juce::uint8) (1 + random.nextInt (127))), at);
                else if (kind < 8)
                    midi.addEvent (juce::MidiMessage::noteOff (channel, 30 + random.nextInt (60)), at);
                else if (kind < 9)
                    midi.addEvent (juce::MidiMessage::controllerEvent (channel, random.nextInt (128), random.nextInt (128)), at);
                else if (random.nextInt (8) == 0)
                    midi.addEvent (juce::MidiMessage::programChange (channel, random.nextInt (160)), at);
            }

            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        badSamples.fetch_add (1);

            head.ppq.store (head.ppq.load() + n / 44100.0 * 2.0);
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (n * 8)); // about twice real time
        }
    });

    juce::Random random (29);
    juce::MemoryBlock state;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) (soakSeconds() * 1000.0);
    for (int step = 0; juce::Time::getMillisecondCounter() < end; ++step)
    {
        switch (random.nextInt (15))
        {
            case 0: p.applyRoot (testkit::makeTone (0.5 + random.nextDouble(), 44100.0, 110.0 + random.nextInt (400))); break;
            case 1: p.loadRootFile (soundFile, true); break;
            case 2: p.midiMap->learnTarget.store (random.nextInt (numParams)); break;
            case 3: p.getStateInformation (state); break;
            case 4:
                if (state.getSize() > 0)
                    p.setStateInformation (state.getData(), (int) state.getSize());
                break;
            case 5:
                p.morphSlots[1] = testkit::makeTone (0.3, 44100.0, 440.0);
                p.setMorphPoint ({ random.nextFloat() - 0.5f, random.nextFloat() - 0.5f }, random.nextBool());
                break;
            case 6:
                p.takeSource = random.nextInt (3);
                p.toggleTake();
                break;
            case 12: p.deleteTake(); break;
            case 13: p.useTake(); break;
            case 14: p.toggleReplay(); break;
            case 7:
            {
                const auto& folder = shores[random.nextInt (2)];
                p.shoreFolder = folder.getFullPathName();
                p.shore.setFolder (folder, false);
                break;
            }
            case 8: p.setPlainValue (P::current, random.nextBool() ? 1.0f : 0.0f); break;
            case 9: p.setPlainValue (random.nextInt (numParams), random.nextFloat() * 2.0f); break;
            case 10: p.previewSound (testkit::makeTone (0.3)); break;
            default: p.undoManager.undo(); break;
        }
        p.tick();
        std::this_thread::sleep_for (std::chrono::milliseconds (random.nextInt (20)));
    }

    // However busy the machine, the audio thread has played enough blocks to count.
    vell::testkit::waitUntil ([&] { return blocks.load() > 100; });
    running.store (false);
    audio.join();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_EQ (badSamples.load(), 0);

    // A clean start (INIT from the menu) and five seconds of quiet blocks and
    // upkeep let go of everything replaced: the voices release what they read.
    p.loadFactoryPreset (0, true);
    juce::AudioBuffer<float> quiet (2, 512);
    for (int i = 0; i < 430; ++i)
    {
        juce::MidiBuffer midi;
        for (int channel = 1; channel <= 2; ++channel)
            midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
        quiet.clear();
        p.processBlock (quiet, midi);
        if (i % 3 == 0)
            p.tick();
    }
    EXPECT_EQ (p.retiredRoots.size(), 0u);
    EXPECT_EQ (p.retiredWarps.size(), 0u);
}
