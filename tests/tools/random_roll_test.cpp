// RANDOM on a real processor: the roll as one undo step, ORIGINAL and BACK TO
// RANDOM, the AMALGAMA move and its note, and the MIDI roll.

#include "processor/VellBrisancaProcessor.h"
#include "tests/TestSounds.h"
#include "tools/RandomDockHandlers.h"
#include "tools/RandomParts.h"
#include "tools/RandomRoll.h"
#include "tools/UndoStepNames.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::brisanca::ui::RandomDock;

namespace
{
// Rolls on a live processor and checks that its parameters, morph settings and undo history move
// together. Snapshots taken from the raw parameter values are compared before and after a roll, a
// switch to ORIGINAL or an undo. For the morph, a second generator replays the same draws and so
// predicts where the real one must stand.
ParamValues liveValues (const VellBrisancaProcessor& p)
{
    ParamValues values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = p.rawValues[i]->load();
    return values;
}

void expectSameValues (const ParamValues& a, const ParamValues& b)
{
    // The tolerance grows with each parameter's range, a hundred-thousandth of it, so one rule
    // suits them all.
    for (int i = 0; i < numParams; ++i)
        EXPECT_NEAR (a[(size_t) i], b[(size_t) i], 1.0e-5f * (getRange (i).end - getRange (i).start))
            << specs()[(size_t) i].id;
}

RootSamplePtr sound (const char* name)
{
    // Copies the tone into a new object, so the name is set on this copy and not on what makeTone
    // returned.
    auto s = std::make_shared<RootSample> (*testkit::makeTone (0.3));
    s->name = name;
    return s;
}

// The draws a roll of `names` takes before the morph's, on a fresh generator.
juce::Random afterParts (int seed, const juce::StringArray& names, float amount)
{
    // Replays the part rolls and throws their values away; the generator's position afterwards is
    // what matters. The caller must pass the same seed, names and amount as the real roll.
    juce::Random rng (seed);
    juce::String description;
    randomizeParts (defaultValues(), names, amount, rng, description);
    return rng;
}
} // namespace

TEST (RandomRoll, TwoRollsThenOriginalAndBackToRandom)
{
    VellBrisancaProcessor p;
    juce::Random rng (5);
    const auto start = liveValues (p);

    rollRandom (p, { "GRAIN", "FX" }, 0.8f, rng);
    // Checks only the beginning, as the stored step name may carry more than the label;
    // undoStepLabel gives the label alone.
    EXPECT_TRUE (p.undoManager.getUndoDescription().startsWith ("RANDOM  GRAIN + FX"));
    rollRandom (p, { "GRAIN", "ECHO" }, 0.8f, rng);
    const auto second = liveValues (p);
    EXPECT_NE (second, start);

    // Returns true when the original now shows. It goes back to before the first of the two rolls,
    // not just the second.
    EXPECT_TRUE (switchOriginal (p));
    expectSameValues (liveValues (p), start);
    EXPECT_EQ (undoStepLabel (p.undoManager.getUndoDescription()), "ORIGINAL");

    EXPECT_FALSE (switchOriginal (p));
    expectSameValues (liveValues (p), second);
    EXPECT_EQ (undoStepLabel (p.undoManager.getUndoDescription()), "BACK TO RANDOM");

    // A roll while the original shows takes the shown values as the new start.
    EXPECT_TRUE (switchOriginal (p));
    rollRandom (p, { "DEPTH" }, 1.0f, rng);
    EXPECT_FALSE (p.showingOriginal);
    // The original was showing, so the values now kept as the start equal the first snapshot
    // again.
    expectSameValues (p.beforeRandom, start);

    // Undo steps back through the roll and the switch.
    ASSERT_TRUE (p.undoManager.undo());
    // The first undo removes the DEPTH roll and leaves the original in place; the next removes the
    // switch and brings the second roll back.
    expectSameValues (liveValues (p), start);
    ASSERT_TRUE (p.undoManager.undo());
    expectSameValues (liveValues (p), second);
}

TEST (RandomRoll, OriginalWithoutARollChangesNothing)
{
    VellBrisancaProcessor p;
    const auto start = liveValues (p);
    EXPECT_FALSE (switchOriginal (p));
    EXPECT_EQ (liveValues (p), start);
    // A switch with nothing to go back to must not leave an empty undo step either.
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (RandomRoll, AmalgamaAtZeroKeepsTheMorphButDrawsFiveFloats)
{
    VellBrisancaProcessor p;
    // Gives the morph a sound to work with, and the odd point and mode make any movement visible.
    p.morphSlots[3] = sound ("d");
    p.morphPoint = { 0.1f, 0.2f };
    p.morphMode = 1;
    const juce::StringArray names { "AMALGAMA", "SHORE" };

    juce::Random rng (77);
    EXPECT_EQ (rollRandom (p, names, 0.0f, rng), "SHORE + AMALGAMA");
    EXPECT_EQ (p.morphPoint, juce::Point<float> (0.1f, 0.2f));
    EXPECT_EQ (p.morphMode, 1);

    auto reference = afterParts (77, names, 0.0f);
    // Two floats belong to the point and one to each of the three choices. They are drawn even
    // when nothing moves, and equal next integers show both generators at the same place.
    for (int i = 0; i < 5; ++i)
        reference.nextFloat();
    EXPECT_EQ (rng.nextInt(), reference.nextInt());
}

TEST (RandomRoll, AmalgamaAtOneLandsOnTheTargetAndOneUndoTakesBackBoth)
{
    VellBrisancaProcessor p;
    p.morphSlots[1] = sound ("b");
    const auto start = liveValues (p);
    const auto startPoint = p.morphPoint;
    const juce::StringArray names { "GRAIN", "AMALGAMA" };

    juce::Random rng (9);
    rollRandom (p, names, 1.0f, rng);

    auto reference = afterParts (9, names, 1.0f);
    const float angle = juce::MathConstants<float>::twoPi * reference.nextFloat();
    // The square root spreads points evenly over the disc instead of crowding its centre: a draw
    // of 0.25 gives 0.5 * 0.82 = 0.41.
    const float radius = std::sqrt (reference.nextFloat()) * 0.82f;
    EXPECT_NEAR (p.morphPoint.x, radius * std::cos (angle), 1.0e-6f);
    EXPECT_NEAR (p.morphPoint.y, radius * std::sin (angle), 1.0e-6f);
    // One float comes before each choice, and the choice itself is a further draw. Leaving one out
    // would shift all that follow.
    reference.nextFloat();
    EXPECT_EQ (p.morphMode, reference.nextInt (4));
    reference.nextFloat();
    EXPECT_EQ (p.morphCurve, reference.nextInt (5));
    reference.nextFloat();
    EXPECT_EQ (p.morphAlign, reference.nextInt (3));

    EXPECT_NE (liveValues (p), start);
    ASSERT_TRUE (p.undoManager.undo());
    expectSameValues (liveValues (p), start);
    EXPECT_EQ (p.morphPoint, startPoint);
    EXPECT_EQ (p.morphMode, 0);
    // Nothing is left to undo, so parameters and morph were one step.
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (RandomRoll, AmalgamaWithoutASecondSoundSaysSoButNotInTheUndoName)
{
    VellBrisancaProcessor p;
    juce::Random rng (1);
    // AMALGAMA is ticked but no second sound is loaded, which is the case that needs the note.
    RandomDock dock (RandomDock::partChips(), RandomDock::quickPicks(), { "DEPTH", "AMALGAMA" });
    juce::String status;
    ui::connectRandomDock (dock, p, rng, [&status] (const juce::String& s) { status = s; });
    const auto point = p.morphPoint;

    dock.roll();
    EXPECT_EQ (dock.hint, juce::String ("DEPTH + AMALGAMA") + amalgamaNeedsSound);
    EXPECT_EQ (status, "RANDOM  |  DEPTH + AMALGAMA   (AMALGAMA: ADD A SECOND SOUND FIRST)   (UNDO TAKES IT BACK)");
    // The note belongs to the hint and status only; the history keeps the plain part names.
    EXPECT_EQ (undoStepLabel (p.undoManager.getUndoDescription()), "RANDOM  DEPTH + AMALGAMA");
    EXPECT_EQ (p.morphPoint, point);
    EXPECT_TRUE (dock.originalButton.isVisible());

    // Calls the connected handler directly, so no messages need pumping.
    dock.onOriginal();
    EXPECT_EQ (dock.originalButton.getButtonText(), "BACK TO RANDOM");
    EXPECT_EQ (dock.hint, "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED");
    EXPECT_EQ (status, "ORIGINAL  |  WHAT YOU HAD BEFORE YOU ROLLED");
    dock.onOriginal();
    EXPECT_EQ (dock.originalButton.getButtonText(), "ORIGINAL");
    EXPECT_EQ (dock.hint, "BACK TO THE ROLL");
    EXPECT_EQ (status, "BACK TO RANDOM");
}

TEST (RandomRoll, MidiRollLeavesTheMorph)
{
    VellBrisancaProcessor p;
    p.morphSlots[1] = sound ("b");
    const auto point = p.morphPoint;
    juce::Random rng (4);
    const auto status = rollMidiRandom (p, { 100, { "AMALGAMA", "SHORE" } }, rng);
    EXPECT_EQ (status, "RANDOM (MIDI)  |  SHORE + AMALGAMA");
    // The point stays put although a second sound is loaded, while the description still names
    // AMALGAMA.
    EXPECT_EQ (p.morphPoint, point);
    EXPECT_EQ (undoStepLabel (p.undoManager.getUndoDescription()), "RANDOM  SHORE + AMALGAMA");
}
