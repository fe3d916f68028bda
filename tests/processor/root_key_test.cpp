// Applying a detected pitch: ROOT KEY takes the nearest note, TUNE makes up
// the rest, both as one undo step, and the status line says what was done.

#include "processor/RootKey.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/PitchSounds.h"
#include "tests/StateFixtures.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;

namespace
{
// Runs the root key calls on a real processor and reads back what they leave: parameter values,
// undo history and the status lines posted. The constructor hooks onStatus before a test acts, so
// lines holds every post in order. Each test builds its own instance, so values start at their
// defaults and no earlier line is in the list. The callback captures this, so an instance must
// stay where it was built.
struct Watched
{
    VellBrisancaProcessor processor;
    juce::StringArray lines;

    Watched()
    {
        processor.onStatus = [this] (const juce::String& text) { lines.add (text); };
    }

    float value (int index) const { return processor.rawValues[(size_t) index]->load(); }
};
} // namespace

TEST (RootKey, NearestNoteAndTuneMakeUpForTheRest)
{
    struct Case
    {
        double pitch;
        int note;
        int tune;
        const char* line;
    };
    // 69.004 is 0.4 cents sharp, which rounds to 0, so the line has no cents part. 59.5 lies
    // halfway and goes up to 60. The last two show both limits: 97.2 stops at note 96 with 120
    // cents left, cut to 100, and 20.0 stops at 24, 400 cents away, also cut to 100.
    const Case cases[] {
        { 60.3, 60, -30, "ROOT KEY  |  C4  +30 CT (TUNE MADE UP FOR IT)" },
        { 69.0, 69, 0, "ROOT KEY  |  A4" },
        { 69.004, 69, 0, "ROOT KEY  |  A4" },
        { 59.5, 60, 50, "ROOT KEY  |  C4  -50 CT (TUNE MADE UP FOR IT)" },
        { 61.0, 61, 0, "ROOT KEY  |  C#4" },
        { 97.2, 96, -100, "ROOT KEY  |  C7  +100 CT (TUNE MADE UP FOR IT)" },
        { 20.0, 24, 100, "ROOT KEY  |  C1  -100 CT (TUNE MADE UP FOR IT)" },
    };

    for (const auto& c : cases)
    {
        Watched w;
        applyRootKey (w.processor, c.pitch);
        EXPECT_EQ (w.value (P::root_key), (float) c.note) << c.pitch;
        EXPECT_NEAR (w.value (P::tune), (float) c.tune, 1.0e-3f) << c.pitch;
        // Comparing the whole list also proves that exactly one line was posted.
        EXPECT_EQ (w.lines, juce::StringArray (c.line)) << c.pitch;
    }
}

TEST (RootKey, OneUndoStepRestoresBothAndTouchesNothingElse)
{
    Watched w;
    auto& p = w.processor;
    p.setPlainValue (P::root_key, 48.0f);
    p.setPlainValue (P::tune, 12.0f);
    p.setPlainValue (P::grain_size, 0.3f);
    // copyState flushes parameter values into the tree, where the undo manager records them.
    // Flushing before the new transaction keeps these three set-up changes out of the step under
    // test.
    p.valueTreeState.copyState();
    p.undoManager.beginNewTransaction();

    std::array<float, numParams> before {};
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = p.rawValues[i]->load();

    applyRootKey (p, 60.3);
    // Flushed again so that both changes land in the ROOT KEY transaction before its actions are
    // counted.
    p.valueTreeState.copyState();
    EXPECT_EQ (p.undoManager.getUndoDescription(), "ROOT KEY");
    EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction(), 2);

    ASSERT_TRUE (p.undoManager.undo());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (p.rawValues[i]->load(), before[i]) << specs()[i].id;
    // The step left on top is the unnamed set-up one.
    EXPECT_EQ (p.undoManager.getUndoDescription(), "");
}

TEST (RootKey, NoPitchPostsTheLineAndMakesNoStep)
{
    Watched w;
    applyRootKey (w.processor, -1.0);
    EXPECT_EQ (w.lines, juce::StringArray ("ROOT KEY  |  NO CLEAR PITCH IN THIS SOUND (NOISE, A DRUM, A CHORD?): SET IT BY EAR"));
    EXPECT_FALSE (w.processor.undoManager.canUndo());
    EXPECT_EQ (w.value (P::root_key), 60.0f);
    EXPECT_EQ (w.value (P::tune), 0.0f);
}

TEST (RootKey, DetectReadsTheWallSoundBetweenStartAndEnd)
{
    Watched w;
    auto& p = w.processor;

    detectRootKey (p); // no WALL sound: nothing at all
    EXPECT_TRUE (w.lines.isEmpty());
    EXPECT_FALSE (p.undoManager.canUndo());

    // A sound rising an octave: its last fifth lies near A4.
    const auto slide = vell::testkit::pitchedSound (44100.0, 4.0, [] (double t) { return 57.0 + 3.0 * t; });
    p.placeRoot (vell::testkit::analysed (*slide), false);
    // START lies after END here, and the stretch between them is still the one read: 3.2 s to 4 s,
    // where the pitch goes from 66.6 to 69. The middle of the whole sound would give 63.
    p.setPlainValue (P::start, 1.0f);
    p.setPlainValue (P::end, 0.8f);
    detectRootKey (p);
    ASSERT_EQ (w.lines.size(), 1);
    EXPECT_TRUE (w.lines[0].startsWith ("ROOT KEY  |  ")) << w.lines[0];
    EXPECT_GE (w.value (P::root_key), 67.0f);
    EXPECT_LE (w.value (P::root_key), 69.0f);

    // Silence between START and END: no clear pitch, nothing changes.
    p.placeRoot (vell::testkit::analysed (*vell::testkit::noiseSound (44100.0, 2.0, 0.0f)), false);
    // The key is no longer the default 60, so a reset would show as well as a new detection.
    const float key = w.value (P::root_key);
    detectRootKey (p);
    EXPECT_TRUE (w.lines[1].contains ("NO CLEAR PITCH"));
    EXPECT_EQ (w.value (P::root_key), key);
}
