// The processor keeps the player's chord clip in step with the chord values:
// it rebuilds only when they change, publishes the new clip, frees replaced
// ones only when old enough and out of the audio thread's reach, and draws new
// ideas as undoable steps.

#include "processor/VellBrisancaProcessor.h"
#include "tests/ChordClipTesting.h"
#include "tests/ClockedProcessor.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::testkit::ClockedProcessor;

namespace
{
void set (VellBrisancaProcessor& p, int index, float value)
{
    auto* param = p.params[(size_t) index];
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

float valueOf (const VellBrisancaProcessor& p, int index)
{
    return p.rawValues[(size_t) index]->load();
}

// The clip the player reads, checked to be the processor's current one.
const ChordClip* published (const VellBrisancaProcessor& p)
{
    EXPECT_EQ (p.player.clip.load(), p.chordClip.get());
    return p.player.clip.load();
}
} // namespace

TEST (ChordUpkeep, ConstructionPublishesOneClip)
{
    ClockedProcessor p;
    ASSERT_NE (p.chordClip, nullptr);
    EXPECT_NE (published (p), nullptr);
    EXPECT_TRUE (p.retiredClips.empty());
    EXPECT_EQ (p.chordClip->chords.size(), 4u);
    EXPECT_TRUE (p.isTimerRunning());
}

TEST (ChordUpkeep, OnlyAChangeOfTheChordValuesBuildsAClip)
{
    ClockedProcessor p;
    set (p, P::chords_on, 1.0f);
    p.tick();
    const auto* first = published (p);
    EXPECT_TRUE (p.retiredClips.empty()) << "switching CHORDS on with unchanged values builds nothing";

    // The rings, the sparks and the shared player settings are not chord values.
    for (int index : { (int) P::player_gate, (int) P::player_human, (int) P::player_run, (int) P::euclid_on,
                       (int) P::euc1_steps, (int) P::remolino_on })
    {
        set (p, index, specs()[(size_t) index].max);
        p.tick();
        EXPECT_EQ (published (p), first) << specs()[(size_t) index].id;
    }

    // A thousandth of BRIGHT is a change.
    set (p, P::chord_bright, valueOf (p, P::chord_bright) + 0.001f);
    p.tick();
    EXPECT_NE (published (p), first);
    EXPECT_TRUE (p.retiredClips.holds (first));
    const auto* second = published (p);
    p.tick();
    EXPECT_EQ (published (p), second);
}

TEST (ChordUpkeep, WithChordsOffTheClipStaysAndOldOnesAreStillFreed)
{
    ClockedProcessor p;
    set (p, P::chords_on, 1.0f);
    set (p, P::chord_seed, 50.0f);
    p.tick();
    const auto* current = published (p);
    ASSERT_EQ (p.retiredClips.size(), 1u);

    set (p, P::chords_on, 0.0f);
    set (p, P::chord_seed, 51.0f);
    p.tick (1000);
    EXPECT_EQ (published (p), current) << "CHORDS off builds nothing";
    p.tick (1001);
    EXPECT_TRUE (p.retiredClips.empty()) << "the clip replaced 2001 ms ago is freed";
    EXPECT_EQ (published (p), current);

    // On again: the changed IDEA builds now.
    set (p, P::chords_on, 1.0f);
    p.tick();
    EXPECT_NE (published (p), current);
}

TEST (ChordUpkeep, ReplacedClipsLiveUntilOldEnoughAndOutOfTheAudioThreadsReach)
{
    ClockedProcessor p;
    set (p, P::chords_on, 1.0f);

    // Two quick IDEA changes: three clips until the first two age out.
    const auto* first = published (p);
    set (p, P::chord_seed, 2.0f);
    p.tick (100);
    const auto* second = published (p);
    set (p, P::chord_seed, 3.0f);
    p.tick (500);
    ASSERT_EQ (p.retiredClips.size(), 2u);
    EXPECT_TRUE (p.retiredClips.holds (first));
    EXPECT_TRUE (p.retiredClips.holds (second));

    // A block that may have loaded an old clip is running: old enough is not enough.
    p.audioEpoch.beginBlock();
    p.tick (1500);
    EXPECT_EQ (p.retiredClips.size(), 2u) << "the first is exactly 2000 ms old";
    p.tick (100);
    EXPECT_EQ (p.retiredClips.size(), 2u);

    p.audioEpoch.endBlock<ChordClip> (nullptr, 0);
    p.tick (1);
    ASSERT_EQ (p.retiredClips.size(), 1u);
    EXPECT_TRUE (p.retiredClips.holds (second)) << "replaced 1601 ms ago";
    p.tick (400);
    EXPECT_TRUE (p.retiredClips.empty());
    EXPECT_NE (published (p), nullptr);
}

TEST (ChordUpkeep, NewChordsIsAnUndoStepThatBringsTheSameClipBack)
{
    ClockedProcessor p;
    std::vector<juce::String> status;
    p.onStatus = [&status] (const juce::String& text) { status.push_back (text); };
    set (p, P::chords_on, 1.0f);
    set (p, P::chord_seed, 4217.0f);
    set (p, P::chord_bass, 1.0f);
    set (p, P::chord_melody, 1.0f);
    p.tick();
    const ChordClip before = *published (p);

    p.newChordIdea();
    const int idea = (int) valueOf (p, P::chord_seed);
    EXPECT_NE (idea, 4217);
    EXPECT_GE (idea, 1);
    EXPECT_LE (idea, 9999);
    ASSERT_EQ (status.size(), 1u);
    EXPECT_EQ (status[0], "CHORDS  |  IDEA " + juce::String (idea) + "   (UNDO BRINGS THE LAST ONE BACK)");
    EXPECT_EQ (p.undoManager.getUndoDescription(), "NEW CHORDS");

    p.tick();
    EXPECT_FALSE (vell::testkit::sameClip (*published (p), before));

    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (valueOf (p, P::chord_seed), 4217.0f);
    p.tick();
    EXPECT_TRUE (vell::testkit::sameClip (*published (p), before));
}

TEST (ChordUpkeep, NewChordsNeverPicksTheCurrentIdea)
{
    ClockedProcessor p;
    for (int i = 0; i < 300; ++i)
    {
        const float current = valueOf (p, P::chord_seed);
        p.newChordIdea(); // no status sink: silent
        const float next = valueOf (p, P::chord_seed);
        ASSERT_NE (next, current);
        ASSERT_EQ (next, std::floor (next));
        ASSERT_GE (next, 1.0f);
        ASSERT_LE (next, 9999.0f);
    }
}

TEST (ChordUpkeep, TheMidiActionDrawsANewIdeaAndTheSameTickBuildsIt)
{
    ClockedProcessor p;
    set (p, P::chords_on, 1.0f);
    p.tick();
    const auto* before = published (p);
    const float idea = valueOf (p, P::chord_seed);

    p.midiMap->pendingAction.store ((int) VellBrisancaProcessor::MidiAction::newChords);
    p.tick();
    EXPECT_NE (valueOf (p, P::chord_seed), idea);
    EXPECT_NE (published (p), before);
    EXPECT_EQ (p.midiMap->pendingAction.load(), -1);
}
