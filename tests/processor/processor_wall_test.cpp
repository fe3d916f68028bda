// The WALL, audition and scrub sounds of the processor: undoable sound changes,
// clearing within the caller's transaction, the RANDOM roll, MINE, and the
// retirement of replaced sounds while the audio thread plays them.

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/ClockedProcessor.h"
#include "tests/EngineTestKit.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca;
using vell::testkit::ClockedProcessor;

namespace
{
// The loading test deletes this folder with its contents when it finishes, so nothing that must
// outlast a test belongs in it.
juce::File tempFolder()
{
    return vell::testkit::fixtureFolder ("vell-wall-test");
}

// Writes a mono sine at half amplitude and 44100 Hz. The length is cut to whole samples, so 0.5 s
// gives 22050 of them. The returned file goes straight into loadRootFile.
juce::File writeTone (const juce::File& file, double seconds, double hz)
{
    const int n = (int) (seconds * 44100.0);
    juce::AudioBuffer<float> buffer (1, n);
    for (int i = 0; i < n; ++i)
        buffer.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0));
    return vell::testkit::writeSoundFile (file, buffer, 44100.0);
}

// The tests tell sounds apart by pointer, not by content; the differing frequencies only make the
// samples differ too.
RootSamplePtr tone (double seconds, double hz = 220.0)
{
    return testkit::makeTone (seconds, 44100.0, hz);
}
} // namespace

// Goes through load, load, undo, redo and a failed load in that order, checking after the undo and
// the redo that the owning pointer and the raw one in the engine changed together.
TEST (ProcessorWall, LoadingASoundThenUndoBringsThePreviousBackAndRedoTheNew)
{
    ClockedProcessor p;
    const auto folder = tempFolder();
    ASSERT_TRUE (p.loadRootFile (writeTone (folder.getChildFile ("First.wav"), 0.5, 220.0), true));
    // This copy shares ownership, so the sound stays alive for the whole test and a later pointer
    // match cannot come from a new sound at a reused address.
    const auto first = p.root;
    ASSERT_NE (first, nullptr);
    ASSERT_TRUE (p.loadRootFile (writeTone (folder.getChildFile ("Second.wav"), 0.5, 330.0), true));
    const auto second = p.root;
    EXPECT_EQ (p.undoManager.getUndoDescription(), "New sound");

    // The user moved the AMALGAMA point away meanwhile.
    p.morphPoint = { 0.4f, 0.1f };
    // Read after both loads and just before the undo, so the increase of one expected below
    // belongs to the undo alone.
    const int generation = p.morphGeneration.load();

    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (p.root, first);
    EXPECT_EQ (p.engine.root.load(), first.get());
    // Undoing places the sound afresh: slot A takes it with the full region 0 to 1, and the point
    // goes to (0, -0.82) instead of staying at the (0.4, 0.1) set above.
    EXPECT_EQ (p.morphSlots[0], first);
    EXPECT_EQ (p.morphRegions[0], std::make_pair (0.0f, 1.0f));
    EXPECT_EQ (p.morphPoint, juce::Point<float> (0.0f, -0.82f));
    EXPECT_EQ (p.morphGeneration.load(), generation + 1); // a running hybrid render is dropped
    // The replaced sound goes on the retired list even though the undo history and this test still
    // own it.
    EXPECT_TRUE (p.retiredRoots.holds (second.get()));

    ASSERT_TRUE (p.undoManager.redo());
    EXPECT_EQ (p.root, second);
    EXPECT_EQ (p.engine.root.load(), second.get());

    // A file that does not load changes nothing and adds no undo step.
    const int version = p.rootVersion;
    // A made-up path, so that a failed load which cleared or overwrote the field would show.
    p.missingRoot = "/somewhere/Lost.wav";
    EXPECT_FALSE (p.loadRootFile (folder.getChildFile ("none.wav"), true));
    EXPECT_EQ (p.root, second);
    EXPECT_EQ (p.rootVersion, version);
    EXPECT_EQ (p.missingRoot, "/somewhere/Lost.wav");
    // The redo left the second sound in the wall, so a single undo must reach the first. Had the
    // failed load added a step, this undo would have been spent on it and the second would still
    // be there.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (p.root, first);
    folder.deleteRecursively();
}

TEST (ProcessorWall, PlacingEdgeCases)
{
    ClockedProcessor p;
    auto a = tone (0.5);
    p.placeRoot (a, true);
    const int steps = p.undoManager.getNumActionsInCurrentTransaction();

    // The same sound again: no undo step, no change.
    const int version = p.rootVersion;
    p.placeRoot (a, true);
    EXPECT_EQ (p.rootVersion, version);
    EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction(), steps);

    // The hybrid into the wall leaves slot A, the point and morphVersion alone.
    auto hybrid = tone (0.5, 440.0);
    // Set by hand instead of rendered: placeRoot is given the same pointer that the hybrid field
    // holds, and that match is what sets this placing apart from an ordinary one.
    p.hybrid = hybrid;
    p.morphPoint = { 0.3f, 0.3f };
    const int morphVersion = p.morphVersion;
    p.placeRoot (hybrid, true);
    EXPECT_EQ (p.root, hybrid);
    EXPECT_EQ (p.morphSlots[0], a);
    EXPECT_EQ (p.morphPoint, juce::Point<float> (0.3f, 0.3f));
    EXPECT_EQ (p.morphVersion, morphVersion);

    // While CURRENT holds the wall, a placed sound is what CURRENT returns to.
    p.savedRootValid = true;
    p.savedRoot = a;
    auto b = tone (0.5, 550.0);
    p.placeRoot (b, true);
    EXPECT_EQ (p.savedRoot, b);

    // Not undoable: applied at once, no new step.
    auto c = tone (0.5, 660.0);
    p.placeRoot (c, false);
    EXPECT_EQ (p.root, c);
    EXPECT_TRUE (p.missingRoot.isEmpty());
    // The wall went a, hybrid, b, c, and c left no step. The newest step is therefore the one for
    // b, and undoing it gives hybrid, passing over both b and c.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (p.root, hybrid) << "the undo step of b goes back to what it replaced";
}

// The slots, mode and take are assigned directly, with no undo step of their own, so the values
// seen after the undo can only come from what clearSounds recorded.
TEST (ProcessorWall, ClearSoundsJoinsTheCallersTransactionSoOneUndoRestoresEverything)
{
    ClockedProcessor p;
    auto wall = tone (0.5);
    auto slotB = tone (0.5, 330.0);
    auto take = tone (0.5, 440.0);
    auto auditioned = tone (0.5, 550.0);
    p.placeRoot (wall, true);
    p.morphSlots[1] = slotB;
    p.morphRegions[1] = { 0.2f, 0.6f };
    p.morphMode = 2;
    p.lastTake = take;
    p.takeFrom = VellBrisancaProcessor::TakeSource::out;
    p.previewSound (auditioned);
    // Lowered by hand because previewSound has just raised it; the raised trigger checked below
    // must then come from clearSounds.
    p.engine.previewTrigger.store (false);
    p.engine.outTakeState.store (CaptureState::recording); // an OUT take is running

    p.undoManager.beginNewTransaction ("INIT");
    p.clearSounds();

    EXPECT_TRUE (p.engine.outTakeStop.load()) << "the take is asked to end first";
    EXPECT_EQ (p.engine.previewPending.load(), nullptr);
    EXPECT_TRUE (p.engine.previewTrigger.load());
    EXPECT_EQ (p.preview, auditioned) << "the audition's sound itself stays held";
    EXPECT_EQ (p.root, nullptr);
    EXPECT_EQ (p.engine.root.load(), nullptr);
    EXPECT_EQ (p.morphSlots[1], nullptr);
    EXPECT_EQ (p.morphMode, 0);
    EXPECT_EQ (p.lastTake, nullptr);
    // The caller's name is still on top, so clearSounds opened no transaction of its own.
    EXPECT_EQ (p.undoManager.getUndoDescription(), "INIT");

    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (p.root, wall);
    EXPECT_EQ (p.engine.root.load(), wall.get());
    EXPECT_EQ (p.morphSlots[0], wall);
    EXPECT_EQ (p.morphSlots[1], slotB);
    EXPECT_EQ (p.morphRegions[1], std::make_pair (0.2f, 0.6f));
    EXPECT_EQ (p.morphMode, 2);
    EXPECT_EQ (p.lastTake, take);
    EXPECT_EQ (p.takeFrom, (int) VellBrisancaProcessor::TakeSource::out);
    // The step beneath is the one from placing the wall, which shows that the single undo used up
    // the whole INIT transaction.
    EXPECT_EQ (p.undoManager.getUndoDescription(), "New sound");

    // With nothing at all it still empties the AMALGAMA as one step.
    ClockedProcessor empty;
    empty.undoManager.beginNewTransaction ("RESET");
    empty.clearSounds();
    EXPECT_EQ (empty.undoManager.getNumActionsInCurrentTransaction(), 1);
}

TEST (ProcessorWall, TakesStopAsTheyShould)
{
    // The first three fields are the take states before toggleTake, the rest what must hold
    // afterwards. Each row has one take under way and the others at 0, so a stop sent to the wrong
    // take fails.
    struct Case
    {
        int input, shore, out;
        int inputAfter;
        bool inputStop, shoreStop, outStop;
    };
    // A recording take is asked to stop; the audio thread ends it.
    const Case cases[] = {
        { InputTakeState::armed, 0, 0, InputTakeState::idle, false, false, false },
        { InputTakeState::recording, 0, 0, InputTakeState::recording, true, false, false },
        { 0, CaptureState::recording, 0, 0, false, true, false },
        { 0, 0, CaptureState::recording, 0, false, false, true },
    };
    for (const auto& c : cases)
    {
        // A new processor for each row, so a stop flag raised by one case cannot leak into the
        // next.
        ClockedProcessor p;
        p.engine.inputTakeState.store (c.input);
        p.engine.shoreTakeState.store (c.shore);
        p.engine.outTakeState.store (c.out);
        p.engine.shoreTakePaused.store (false);
        p.toggleTake();
        EXPECT_EQ (p.engine.inputTakeState.load(), c.inputAfter);
        EXPECT_EQ (p.engine.shoreTakeState.load(), c.shore);
        EXPECT_EQ (p.engine.outTakeState.load(), c.out);
        EXPECT_EQ (p.engine.inputTakeStop.load(), c.inputStop);
        EXPECT_EQ (p.engine.shoreTakeStop.load(), c.shoreStop);
        EXPECT_EQ (p.engine.outTakeStop.load(), c.outStop);
        // The pause flag was lowered above, so it must be raised by the toggle, and only in the
        // row where the shore take is recording.
        EXPECT_EQ (p.engine.shoreTakePaused.load(), c.shore == CaptureState::recording);
    }
}

TEST (ProcessorWall, ScrubAndAuditionPublishTheirSoundsAndRetireTheOldOnes)
{
    ClockedProcessor p;
    auto s = tone (0.5);
    struct Case
    {
        float position, stored;
    };
    // Positions are held to 0 to 1: 1.7 becomes 1 and -0.2 becomes 0. NaN must become 0; it
    // compares unequal even to itself, so storing it would fail the check.
    for (const auto c : { Case { 1.7f, 1.0f }, Case { -0.2f, 0.0f }, Case { 0.25f, 0.25f }, Case { NAN, 0.0f } })
    {
        p.scrub (s, c.position);
        EXPECT_EQ (p.engine.scrubPosition.load(), c.stored) << c.position;
        EXPECT_TRUE (p.engine.scrubActive.load());
        EXPECT_EQ (p.engine.scrubSample.load(), s.get());
    }
    EXPECT_TRUE (p.retiredRoots.empty()) << "the same sound only moves the position";

    p.scrub (nullptr, 0.5f);
    EXPECT_FALSE (p.engine.scrubActive.load());
    EXPECT_EQ (p.engine.scrubSample.load(), nullptr);
    EXPECT_TRUE (p.retiredRoots.holds (s.get()));

    // Two auditions within 2000 ms leave both earlier sounds alive.
    auto a = tone (0.3), b = tone (0.3), c = tone (0.3);
    // Weak pointers watch the sounds without keeping them alive.
    std::weak_ptr<const RootSample> wa = a, wb = b;
    p.previewSound (a);
    p.previewSound (b);
    p.previewSound (c);
    EXPECT_EQ (p.engine.previewPending.load(), c.get());
    EXPECT_TRUE (p.engine.previewTrigger.load());
    // The test's own references have to go first, or the sounds would stay alive whatever the
    // processor did.
    a.reset();
    b.reset();
    // The two ticks add up to exactly 2000, when both sounds must still live; one more makes 2001
    // and both are freed. The limit itself still counts as held.
    p.tick (1000);
    p.tick (1000);
    EXPECT_FALSE (wa.expired());
    EXPECT_FALSE (wb.expired());
    p.tick (1);
    EXPECT_TRUE (wa.expired());
    EXPECT_TRUE (wb.expired());
}

TEST (ProcessorWall, ApplyRandomIsOneNamedStepAndSkipsValuesWithin1e6)
{
    ClockedProcessor p;
    std::array<float, numParams> start {}, values {};
    for (int i = 0; i < numParams; ++i)
    {
        start[(size_t) i] = p.rawValues[(size_t) i]->load();
        // Half the tolerance of 1e-6. Near 0.5 this changes the float, so the skip is really
        // exercised; near 300 neighbouring floats are about 3e-5 apart and the sum equals the
        // start.
        values[(size_t) i] = start[(size_t) i] + 5.0e-7f;
    }

    // Raised so that the roll can be seen to lower it, even when no parameter is written.
    p.showingOriginal = true;
    p.applyRandom (start, values, "RANDOM NOTHING");
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (p.rawValues[(size_t) i]->load(), start[(size_t) i]) << i;
    // The rolled values are remembered as given, including the differences too small to be
    // written.
    EXPECT_EQ (p.lastRandom, values);
    EXPECT_FALSE (p.showingOriginal);
    EXPECT_TRUE (p.hasBeforeRandom);
    // Nothing was written, so there may be no step to describe; the name of the open transaction
    // is checked instead of the undo description.
    EXPECT_EQ (p.undoManager.getCurrentTransactionName(), "RANDOM NOTHING");

    // A real roll: the snapshot stays from before the first roll, and one undo takes it back.
    const auto before = p.beforeRandom;
    auto rolled = values;
    rolled[(size_t) P::grain_size] = getRange (P::grain_size).convertFrom0to1 (0.9f);
    rolled[(size_t) P::level] = getRange (P::level).convertFrom0to1 (0.25f);
    p.applyRandom (values, rolled, "RANDOM GRAINS");
    EXPECT_EQ (p.beforeRandom, before);
    EXPECT_NEAR (p.rawValues[(size_t) P::grain_size]->load(), rolled[(size_t) P::grain_size], 1.0e-4f);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "RANDOM GRAINS");
    // Two parameters were rolled, and this one undo must bring back both.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_NEAR (p.rawValues[(size_t) P::grain_size]->load(), start[(size_t) P::grain_size], 1.0e-4f);
    EXPECT_NEAR (p.rawValues[(size_t) P::level]->load(), start[(size_t) P::level], 1.0e-4f);
}

TEST (ProcessorWall, EachBulkChangeStaysInItsOwnUndoStep)
{
    // The parameter store records changes late, from its own timer: a set of
    // values made just before a RANDOM roll must not fold into the roll's step.
    ClockedProcessor p;
    const float defaultSize = p.rawValues[(size_t) P::grain_size]->load();

    // Copied only to get an array of the right type; the loop overwrites each entry with the
    // current value.
    auto set = p.snapshot;
    for (int i = 0; i < numParams; ++i)
        set[(size_t) i] = p.rawValues[(size_t) i]->load();
    set[(size_t) P::grain_size] = 300.0f;
    p.setValues (set, true);

    auto rolled = set;
    rolled[(size_t) P::level] = 0.25f;
    p.applyRandom (set, rolled, "RANDOM LEVEL");

    // The size goes from its default to 300, then the level is rolled. The first undo must leave
    // 300 and the second the default; had the steps merged, the first would already give the
    // default.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_NEAR (p.rawValues[(size_t) P::grain_size]->load(), 300.0f, 1.0e-3f) << "the earlier set survives undoing the roll";
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_NEAR (p.rawValues[(size_t) P::grain_size]->load(), defaultSize, 1.0e-3f);
}

TEST (ProcessorWall, MineShowsTheUsersOwnFolderAndBack)
{
    ClockedProcessor p;
    // Any selected stone will do: switching folders must drop the selection to -1.
    p.currentStone = 4;
    p.setShoreMine (true);
    const auto mine = getCaptureFolder().getParentDirectory();
    EXPECT_TRUE (p.shoreMine);
    EXPECT_TRUE (mine.isDirectory());
    EXPECT_EQ (p.shore.folder, mine);
    EXPECT_EQ (p.currentStone, -1);

    p.setShoreMine (false);
    EXPECT_FALSE (p.shoreMine);
    // The path in shoreFolder is not overwritten while MINE is shown, which is how switching back
    // finds the earlier folder.
    EXPECT_EQ (p.shore.folder, juce::File (p.shoreFolder));
}

TEST (ProcessorWall, AReplacedSoundLivesWhileGrainsReadItEvenWhenTheHostStopsCalling)
{
    ClockedProcessor p;
    p.prepareToPlay (44100.0, 256);
    auto first = tone (1.0);
    std::weak_ptr<const RootSample> watch = first;
    p.placeRoot (first, true);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // 40 blocks of 256 samples are 10240, about 0.23 s at 44100 Hz, well inside the one-second
    // sound. The note is sent in the first block only, as the buffer is cleared after each.
    for (int i = 0; i < 40; ++i)
    {
        p.processBlock (buffer, midi);
        midi.clear();
    }

    const RootSample* held[8] {};
    const int count = p.engine.heldSounds (held, 8);
    ASSERT_GE (count, 1);
    ASSERT_EQ (held[0], first.get()) << "grains should be reading the sound";

    // Replaced, then the host stops calling the audio callback for ten seconds.
    p.placeRoot (tone (1.0, 330.0), true);
    first.reset();
    p.undoManager.clearUndoHistory(); // nothing but the retired list holds it now
    // No block is processed here, so the engine's grains cannot move on. Ten seconds is far beyond
    // the 2000 ms after which auditioned sounds are let go, so elapsed time alone must not free a
    // sound still being read.
    for (int i = 0; i < 300; ++i)
        p.tick();
    EXPECT_FALSE (watch.expired()) << "freed while grains still hold it";

    // The host prepares again (a device change): the grains are gone, so it goes.
    p.prepareToPlay (48000.0, 256);
    // Retired sounds are let go on a tick, so one is needed after the preparation before the sound
    // can be seen to expire.
    p.tick();
    EXPECT_TRUE (watch.expired());
}
