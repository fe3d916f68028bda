// Notes rendered through the audio callback while the wall, audition and scrub
// sounds are replaced every few blocks, with timer ticks on an advancing clock,
// host stalls and a preparation on the way: no crash and no freed sound read.
//
// Freed sounds are kept in a graveyard with their samples poisoned for
// AddressSanitizer, so a sanitised build stops at the first read of one; every
// build also checks after each block that the engine holds no dead sound.

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/ClockedProcessor.h"
#include "tests/EngineTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
    #include <sanitizer/asan_interface.h>
    #define VELL_POISON(p, n) ASAN_POISON_MEMORY_REGION (p, n)
    #define VELL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION (p, n)
#else
    #define VELL_POISON(p, n) ((void) (p), (void) (n))
    #define VELL_UNPOISON(p, n) ((void) (p), (void) (n))
#endif

using namespace vell::brisanca;
using vell::testkit::ClockedProcessor;

namespace
{
// Where watched sounds go when their last owner lets go: kept (so the memory
// is never reused) but poisoned, and remembered as dead.
struct Graveyard
{
    std::vector<const RootSample*> dead;
    std::set<const void*> deadSet;

    ~Graveyard()
    {
        for (const auto* s : dead)
        {
            VELL_UNPOISON (s->samples.data(), s->samples.size() * sizeof (float));
            delete s;
        }
    }

    RootSamplePtr make (double seconds, double hz)
    {
        auto plain = testkit::makeTone (seconds, 44100.0, hz);
        auto* copy = new RootSample (*plain);
        return RootSamplePtr (copy, [this] (const RootSample* s)
                              {
                                  VELL_POISON (s->samples.data(), s->samples.size() * sizeof (float));
                                  dead.push_back (s);
                                  deadSet.insert (s);
                              });
    }

    bool isDead (const void* s) const { return s != nullptr && deadSet.count (s) > 0; }
};
} // namespace

TEST (ProcessorWallStress, SoundsReplacedEveryFewBlocksAreNeverReadAfterTheyAreFreed)
{
    Graveyard graveyard; // outlives the processor: its sounds die into it
    auto p = std::make_unique<ClockedProcessor>();
    p->prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    juce::Random random (5);
    int soundCount = 0;
    size_t largestRetired = 0;

    // Every other sound is watched; the rest are freed for real (a sanitised
    // build catches a read of those too).
    const auto newSound = [&]
    {
        const double seconds = 0.2 + 0.6 * random.nextDouble();
        const double hz = 110.0 + 20.0 * (soundCount % 12);
        return (soundCount++ % 2 == 0) ? graveyard.make (seconds, hz) : testkit::makeTone (seconds, 44100.0, hz);
    };

    const auto checkEngine = [&] (int block)
    {
        const RootSample* held[AudioEpoch::maxHeld] {};
        const int count = std::min (p->engine.heldSounds (held, AudioEpoch::maxHeld), AudioEpoch::maxHeld);
        for (int i = 0; i < count; ++i)
            ASSERT_FALSE (graveyard.isDead (held[i])) << "block " << block;
        ASSERT_FALSE (graveyard.isDead (p->engine.root.load()));
        ASSERT_FALSE (graveyard.isDead (p->engine.previewPending.load()));
        ASSERT_FALSE (graveyard.isDead (p->engine.scrubSample.load()));
    };

    p->placeRoot (newSound(), true);

    constexpr int blocks = 5000;
    for (int b = 0; b < blocks; ++b)
    {
        // Message thread, between audio blocks.
        if (b % 3 == 0)
            p->placeRoot (newSound(), b % 2 == 0);
        if (b % 7 == 0)
            p->previewSound (b % 28 == 0 ? nullptr : newSound());
        if (b % 5 == 0)
            p->scrub (b % 20 == 0 ? nullptr : (b % 10 == 0 ? newSound() : p->scrubSound), random.nextFloat());
        if (b % 50 == 25)
            p->undoManager.undo();
        if (b % 400 == 399)
        {
            p->undoManager.beginNewTransaction ("RESET");
            p->clearSounds();
        }
        if (b % 2 == 0)
        {
            p->clock += 12;
            p->upkeep (p->clock);
        }

        // The host stalls now and then: ten seconds of ticks and new sounds, no audio.
        if (b % 1000 == 500)
            for (int t = 0; t < 300; ++t)
            {
                if (t % 10 == 0)
                    p->placeRoot (newSound(), false);
                p->clock += 33;
                p->upkeep (p->clock);
            }

        // A device change halfway.
        if (b == blocks / 2)
            p->prepareToPlay (48000.0, 256);

        // Audio thread: a block with notes coming and going.
        midi.clear();
        if (b % 16 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (b / 16) % 24, (juce::uint8) 100), random.nextInt (256));
        if (b % 16 == 9)
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (b / 16) % 24), random.nextInt (256));
        p->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << b;
        checkEngine (b);
        if (HasFatalFailure())
            return;
        largestRetired = std::max (largestRetired, p->retiredRoots.size());
    }

    // Sounds did get freed along the way, and the list did not grow without bound.
    EXPECT_GT (graveyard.dead.size(), 100u);
    EXPECT_LT (largestRetired, 400u);
    p.reset();
}
