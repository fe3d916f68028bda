// The audio thread's first rule as a test: the whole audio callback, over the
// benchmark's patches and with MIDI learn, controllers, program changes, knob
// sweeps, the built-in player and takes from every source, makes no heap
// allocation of any kind (the allocation counter sees every allocator of the C
// library, so also the framework's heap blocks and aligned operator new).
// Sanitizer builds bring their own allocator, so there the test is skipped.

#include "engine/BrisancaEngine.h"
#include "processor/FactoryPresets.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/AllocationCounter.h"
#include "tests/ClockedProcessor.h"
#include "tests/EngineTestKit.h"
#include "tests/PlayHeads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>

using namespace vell::brisanca;
using vell::testkit::ClockedProcessor;

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;

// One processor playing a sound, with a block runner that counts what each
// callback allocates. Everything outside processBlock (the timer, parameter
// changes, building the host's MIDI) stays uncounted, as on a message thread.
struct Rig
{
    Rig()
    {
        p.prepareToPlay (rate, block);
        p.applyRoot (testkit::makeTone (6.0, rate));
        p.tick();
        head.info.setBpm (120.0);
        head.info.setIsPlaying (true);
        head.info.setPpqPosition (0.0);
        p.setPlayHead (&head);
    }

    void set (int index, float plain) { p.setPlainValue (index, plain); }

    long run (int blocks, const std::function<void (int, juce::MidiBuffer&)>& events = {})
    {
        long counted = 0;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, block);
            for (int i = 0; i < block; ++i)
                buffer.setSample (0, i, 0.3f * std::sin ((float) i * 0.05f)); // something for an INPUT take to hear
            buffer.copyFrom (1, 0, buffer, 0, 0, block);
            juce::MidiBuffer midi;
            if (events)
                events (b, midi);

            counted += vell::testkit::allocationsDuring ([&] { p.processBlock (buffer, midi); });

            head.info.setPpqPosition (*head.info.getPpqPosition() + block / rate * 2.0);
            if (b % 3 == 2)
                p.tick();
        }
        return counted;
    }

    ClockedProcessor p;
    vell::testkit::FixedPlayHead head;
};

void chordOnOff (int b, juce::MidiBuffer& midi)
{
    for (int k = 0; k < 16; ++k)
    {
        if (b % 40 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + k * 2, (juce::uint8) 100), k * 7);
        if (b % 40 == 30)
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + k * 2), k * 7);
    }
}
} // namespace

TEST (AudioThreadAllocation, NoCallbackAllocates)
{
    if (! vell::testkit::countsEveryAllocator())
        GTEST_SKIP() << "a sanitizer's allocator is in place";

    // The counter sees what it must: plain and aligned allocations of the C
    // library and of operator new (kept through a volatile pointer, so the
    // compiler cannot drop a pair of allocation and release).
    using vell::testkit::allocationsDuring;
    void* volatile kept = nullptr;
    ASSERT_EQ (allocationsDuring ([&] { kept = std::malloc (16); }), 1);
    std::free (kept);
    ASSERT_EQ (allocationsDuring ([&] { kept = std::aligned_alloc (64, 64); }), 1);
    std::free (kept);
    ASSERT_EQ (allocationsDuring ([&] {
                   void* p = nullptr;
                   EXPECT_EQ (posix_memalign (&p, 64, 64), 0);
                   kept = p;
               }),
               1);
    std::free (kept);
    ASSERT_EQ (allocationsDuring ([&] { kept = ::operator new (24); }), 1);
    ::operator delete (kept);
    ASSERT_EQ (allocationsDuring ([&] { kept = ::operator new (64, std::align_val_t { 64 }); }), 1);
    ::operator delete (kept, std::align_val_t { 64 });

    const int perScenario = 200; // a little over two seconds
    const auto& specRows = specs();

    struct Scenario
    {
        const char* name;
        std::function<void (Rig&)> setUp;
        std::function<void (int, juce::MidiBuffer&)> events;
    };

    const Scenario scenarios[] = {
        { "default patch, 16 notes", [] (Rig&) {}, chordOnOff },
        { "worst grain load",
          [] (Rig& r)
          {
              r.set (P::grain_density, 120.0f);
              r.set (P::grain_size, 1000.0f);
          },
          chordOnOff },
        { "READ SAMPLE, WARP TONES, loop",
          [] (Rig& r)
          {
              r.set (P::read, 2.0f);
              r.set (P::warp_on, 1.0f);
              r.set (P::warp_mode, 2.0f);
              r.set (P::loop_on, 1.0f);
          },
          chordOnOff },
        { "every section and both inserts",
          [&specRows] (Rig& r)
          {
              r.set (P::voc_mix, 1.0f);
              r.set (P::voc_carrier, 1.0f);
              r.set (P::echo_mix, 1.0f);
              r.set (P::space_mix, 1.0f);
              r.set (P::fx1_type, specRows[P::fx1_type].max);
              r.set (P::fx2_type, specRows[P::fx2_type].max - 1.0f);
              r.p.tick(); // the inserts' time effects are made on the message thread
          },
          chordOnOff },
        { "learn, controllers, program changes",
          [] (Rig& r)
          {
              r.p.midiMap->links[(size_t) vell::MidiMap::slotOf (1, 20)].store (P::level + 1);
              r.p.midiMap->links[(size_t) vell::MidiMap::slotOf (1, 21)].store (P::dip1_on + 1);
              r.p.midiMap->links[(size_t) vell::MidiMap::slotOf (1, 22)].store (vell::MidiMap::actionBase + 2 + 1);
              r.p.midiMap->learnTarget.store (P::grain_size);
          },
          [] (int b, juce::MidiBuffer& midi)
          {
              chordOnOff (b, midi);
              midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, b % 128), 3);
              midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, (b % 20) < 10 ? 0 : 127), 5);
              midi.addEvent (juce::MidiMessage::controllerEvent (1, 23, b % 128), 9);
              if (b % 50 == 10)
                  midi.addEvent (juce::MidiMessage::controllerEvent (1, 22, 127), 11);
              if (b % 50 == 20)
                  midi.addEvent (juce::MidiMessage::controllerEvent (1, 22, 0), 11);
              if (b % 30 == 15)
                  midi.addEvent (juce::MidiMessage::programChange (1, b % 150), 13);
          } },
        { "the player, every layer",
          [] (Rig& r)
          {
              const auto& presets = getFactoryPresets();
              for (size_t i = 0; i < presets.size(); ++i)
                  if (presets[i].category == "PLAYER")
                  {
                      r.p.loadFactoryPreset ((int) i, false);
                      break;
                  }
              r.set (P::chords_on, 1.0f);
              r.set (P::euclid_on, 1.0f);
              r.set (P::remolino_on, 1.0f);
              r.set (P::player_gate, 1.0f);
              r.p.tick(); // builds the chord clip for these settings
          },
          {} },
    };

    for (const auto& s : scenarios)
    {
        Rig rig;
        s.setUp (rig);
        EXPECT_EQ (rig.run (perScenario, s.events), 0) << s.name;
    }

    // A take from each source records, is stopped and collected, and a new one starts.
    for (int source : { (int) VellBrisancaProcessor::TakeSource::input, (int) VellBrisancaProcessor::TakeSource::out,
                        (int) VellBrisancaProcessor::TakeSource::shore })
    {
        Rig rig;
        rig.p.takeSource = source;
        rig.p.toggleTake();
        if (source == VellBrisancaProcessor::TakeSource::shore)
        {
            rig.p.engine.shoreTakePaused.store (false); // as while the user traces stones
            rig.p.previewSound (testkit::makeTone (3.0));
        }
        long counted = rig.run (perScenario / 2, chordOnOff);
        rig.p.toggleTake();
        counted += rig.run (10, chordOnOff);
        rig.p.toggleTake();
        counted += rig.run (perScenario / 2, chordOnOff);
        EXPECT_EQ (counted, 0) << "take source " << source;
        EXPECT_NE (rig.p.lastTake, nullptr) << "take source " << source;
    }

    // Knobs swept while notes sound, the same way.
    Rig sweep;
    long counted = 0;
    for (int step = 0; step < 20; ++step)
    {
        for (int knob : { (int) P::level, (int) P::echo_mix, (int) P::space_mix, (int) P::voc_mix, (int) P::grain_size })
            sweep.set (knob, specRows[(size_t) knob].min + (specRows[(size_t) knob].max - specRows[(size_t) knob].min) * (float) step / 19.0f);
        counted += sweep.run (10, chordOnOff);
    }
    EXPECT_EQ (counted, 0) << "knob sweeps";
}
