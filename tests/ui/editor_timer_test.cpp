// The editor's tick: MIDI RANDOM from the stored choice or the open dock, the
// recent sounds, the modulation marks, and the MIDI, UNDO and REDO buttons.

#include "engine/BrisancaEngine.h"
#include "tests/EditorTestKit.h"
#include "tests/SoundFixtures.h"
#include "tests/StateFixtures.h"
#include "tools/RandomParts.h"
#include "tools/UndoStepNames.h"
#include "ui/editor/SettingsFile.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// Sets up state on the processor or in the settings, calls timerCallback by hand for one tick,
// then reads what the editor made of it: the status line, the parameter values, the "recent" list,
// a knob's mark or a button's state. No test waits for a real timer, so a change has to be
// followed by its own tick before it is checked. Where a roll is involved, valuesOf takes a
// snapshot of the parameters before and after, and one undo has to bring the first snapshot back.
ParamValues valuesOf (const VellBrisancaProcessor& p)
{
    ParamValues values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = p.rawValues[i]->load();
    return values;
}

// A small sound read from `file` (which the caller makes or leaves out).
RootSamplePtr soundFrom (const juce::File& file)
{
    // The audio is made here; the file only lends its name and path, so it need not exist or hold
    // any sound.
    juce::AudioBuffer<float> buffer (1, 512);
    for (int i = 0; i < 512; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
    return makeRoot (buffer, 512, 44100.0, file.getFileNameWithoutExtension(), file);
}

// Plain text under a sound's name is enough, because the recent list asks that the file exists,
// not that it can be played.
juce::File existingFile (const juce::File& folder, const juce::String& name)
{
    auto file = folder.getChildFile (name);
    file.replaceWithText ("sound");
    return file;
}

juce::StringArray recentOf (VellBrisancaEditor& e) { return juce::StringArray::fromLines (e.settings->getValue ("recent")); }

// -1 stands for no mark, and a knob that never had the property reads the same way. A shown mark
// is a position from 0 to 1 along the travel.
double markOf (ui::Knob& knob) { return knob.slider.getProperties().getWithDefault ("modPos", -1.0); }
} // namespace

// The expected values come from calling randomizeParts here with the same start values, parts,
// amount and seed that the editor should use. The two agree only if the tick reads the stored
// choice as the table says and draws nothing else from its generator first.
TEST (EditorTimer, MidiRandomRollsTheStoredChoiceAsOneNamedStep)
{
    struct Case
    {
        std::optional<juce::String> stored; // nothing: no "random" at all
        bool settingsFile;
        juce::StringArray names;
        float amount;
    };
    const juce::StringArray fourParts { "DEPTH", "GRAIN", "DIPS", "FX" };
    // The stored form is a percentage, a bar, then part names with spaces between: "60|DIPS FX"
    // gives those two at 0.6. An amount that is no number counts as 0. A lone bar is a valid
    // choice of no parts, so it does not fall back to the four defaults.
    const Case cases[] {
        { std::nullopt, true, fourParts, 0.5f },
        { std::nullopt, false, fourParts, 0.5f },
        { "70", true, fourParts, 0.5f }, // no bar: ignored as a whole
        { "60|DIPS FX", true, { "DIPS", "FX" }, 0.6f },
        { "abc|FX", true, { "FX" }, 0.0f },
        { "|", true, {}, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.value_or ("(none)") + (c.settingsFile ? "" : ", no settings file"));
        EditorRig rig;
        auto& e = *rig.editor;
        auto& p = rig.processor;
        if (c.stored)
            e.settings->setValue ("random", *c.stored);
        else
            e.settings->removeValue ("random");
        // Has to come after the block above, which still writes through e.settings.
        if (! c.settingsFile)
            e.settings.reset();
        // Starts the history empty, so the description and the single undo below can belong to
        // nothing but the roll.
        p.undoManager.clearUndoHistory();

        const auto before = valuesOf (p);
        juce::Random same (1234);
        juce::String description;
        const auto expected = randomizeParts (before, c.names, c.amount, same, description);

        e.rng.setSeed (1234);
        p.randomRequested = true;
        e.timerCallback();

        EXPECT_FALSE (p.randomRequested);
        EXPECT_EQ (e.status, "RANDOM (MIDI)  |  " + description);
        const auto after = valuesOf (p);
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_NEAR (after[i], expected[i], 1.0e-4f) << specs()[i].id;
        // With no parts or an amount of 0 the values can come out as they went in, and then there
        // is no roll to name or take back.
        if (after != before)
        {
            EXPECT_EQ (undoStepLabel (p.undoManager.getUndoDescription()), "RANDOM  " + description);
            p.undoManager.undo();
            EXPECT_EQ (valuesOf (p), before) << "one undo step takes the whole roll back";
        }
    }
}

TEST (EditorTimer, MidiRandomWithTheDockOpenIsTheDocksRollAlone)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = rig.processor;
    // A decoy: if the tick also rolled the stored choice, DIPS and FX would move as well as the
    // dock's ECHO.
    e.settings->setValue ("random", "60|DIPS FX");
    e.toggleRandomDock();
    e.randomDock->pick ({ "ECHO" });
    p.undoManager.clearUndoHistory();
    const auto before = valuesOf (p);

    p.randomRequested = true;
    e.timerCallback();
    EXPECT_FALSE (p.randomRequested);
    EXPECT_EQ (e.status, "RANDOM  |  ECHO   (UNDO TAKES IT BACK)");
    const auto after = valuesOf (p);
    for (int param : { P::ramp_shape, P::ramp_rate, P::dip1_on, P::dip1_depth, P::dip9_on, P::dip16_depth, P::dip18_on,
                       P::fx1_type, P::fx1_a, P::fx2_type })
        EXPECT_EQ (after[(size_t) param], before[(size_t) param]) << "DIPS and FX stay: " << specs()[(size_t) param].id;
    EXPECT_NE (after, before) << "ECHO rolled";
    // A second roll behind the dock's would have left another step, and one undo would not reach
    // the start values.
    p.undoManager.undo();
    EXPECT_EQ (valuesOf (p), before) << "one step";
}

TEST (EditorTimer, RecentSoundsNewestFirstAtMostTwelve)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = rig.processor;
    const auto folder = fixtureFolder ("recent");
    e.settings->removeValue ("recent");

    // Lays one sound and ticks once, since it is the tick that notices the new root and updates
    // the list.
    auto lay = [&] (const juce::File& file) {
        p.applyRoot (soundFrom (file));
        e.timerCallback();
    };
    const auto a = existingFile (folder, "a.wav");
    const auto b = existingFile (folder, "b.wav");
    lay (a);
    lay (b);
    lay (a);
    EXPECT_EQ (recentOf (e), juce::StringArray (a.getFullPathName(), b.getFullPathName()))
        << "a sound laid twice is one entry, at the front";
    // Read from disk while the editor is still open, so the list is written as sounds are laid and
    // not just when the editor closes.
    EXPECT_TRUE (editorSettingsFile().loadFileAsString().contains ("b.wav")) << "saved";

    // A sound without a file, a folder and a missing file leave the list as it was.
    for (const auto& unlisted : { juce::File(), folder, folder.getChildFile ("gone.wav") })
    {
        lay (unlisted);
        EXPECT_EQ (recentOf (e).size(), 2) << unlisted.getFullPathName();
    }

    // Thirteen different sounds keep the newest twelve.
    for (int i = 0; i < 13; ++i)
        lay (existingFile (folder, "s" + juce::String (i) + ".wav"));
    // The list held a and b before the loop. Thirteen more make fifteen, so b, a and s0 drop off
    // the old end and s12 down to s1 remain.
    const auto recent = recentOf (e);
    ASSERT_EQ (recent.size(), 12);
    EXPECT_EQ (recent[0], folder.getChildFile ("s12.wav").getFullPathName());
    EXPECT_EQ (recent[11], folder.getChildFile ("s1.wav").getFullPathName());

    // Blank lines stored by hand go; without a settings file nothing is read or counted.
    e.settings->setValue ("recent", "\n" + a.getFullPathName() + "\n\n");
    lay (b);
    EXPECT_EQ (recentOf (e), juce::StringArray (b.getFullPathName(), a.getFullPathName()));
    e.settings.reset();
    // The version last seen must not move on while there is no settings file to write the sound
    // to.
    const int seen = e.lastRootVersion;
    lay (a);
    EXPECT_EQ (e.lastRootVersion, seen);
}

TEST (EditorTimer, RecentSoundsOnLongPathsKeepTheSettingsFileReadable)
{
    // The framework spells each Cyrillic letter of "recent" as "&#1076;", and
    // the reader charges for every one: the oldest sounds give way.
    const struct
    {
        // At seven characters a letter, twelve paths of 60 letters cost about 5,000 characters in
        // the file, and twelve of 300 about 25,000. The first has to fit whole and the second has
        // to be cut.
        int letters; // in each sound's path
        bool allTwelve;
    } cases[] = { { 60, true }, { 300, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.letters);
        EditorRig rig;
        auto& e = *rig.editor;
        auto& p = rig.processor;
        e.settings->removeValue ("recent");
        auto folder = fixtureFolder ("recent-long");
        // Split over three nested folders, because a single name of 300 letters would be longer
        // than common file systems accept. Each part is 20 or 100 letters.
        for (int part = 0; part < 3; ++part)
            folder = folder.getChildFile (lettersFrom (0x0430, c.letters / 3));
        ASSERT_TRUE (folder.createDirectory().wasOk());

        for (int i = 0; i < 12; ++i)
        {
            p.applyRoot (soundFrom (existingFile (folder, "s" + juce::String (i) + ".wav")));
            e.timerCallback();
        }
        const auto recent = recentOf (e);
        ASSERT_FALSE (recent.isEmpty());
        // However much is cut, the newest sound has to survive.
        EXPECT_EQ (recent[0], folder.getChildFile ("s11.wav").getFullPathName());
        EXPECT_EQ (recent.size() == 12, c.allTwelve);

        juce::MemoryBlock saved;
        ASSERT_TRUE (editorSettingsFile().loadFileAsData (saved));
        EXPECT_TRUE (ui::settingsFileUsable (saved));
        // Opens the file afresh from disk: what was saved must be the shortened list itself, not a
        // longer one that was trimmed in memory alone.
        EXPECT_EQ (juce::StringArray::fromLines (ui::openSettingsFile (VellBrisancaEditor::settingsOptions())->getValue ("recent")), recent);
    }
}

TEST (EditorTimer, ModulationMarksFollowTheWindAndTheirDip)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = rig.processor;
    const int slot = 0; // the first DIP and the knob it moves
    auto* knob = &knobFor (e, dipTargets[slot]);
    // The test relies on the table and the knob agreeing on the slot, so it stops here if they do
    // not.
    ASSERT_EQ (knob->modSlot, slot);
    auto* other = &knobFor (e, dipTargets[15]); // TILT, moved by the sixteenth DIP

    const auto& range = getRange (knob->param);
    // Plays the engine's part by writing the modulated value in plain units. The mark is a
    // position again, so 0.3 put in here should read back as 0.3.
    auto modulateTo = [&] (float position) { p.engine.shownModulated[knob->param] = range.convertFrom0to1 (position); };
    auto set = [&] (int param, float plain) { p.setPlainValue (param, plain); };

    modulateTo (0.3f);
    set (P::dip1_on, 1.0f);
    // A mark needs both the DIP switched on and a ramp_shape other than 0. Here the DIP is on and
    // a modulated value is waiting, yet nothing may show.
    set (P::ramp_shape, 0.0f);
    e.timerCallback();
    EXPECT_EQ (markOf (*knob), -1.0) << "the wind is still";

    set (P::ramp_shape, 1.0f);
    e.timerCallback();
    EXPECT_NEAR (markOf (*knob), 0.3, 1.0e-4);
    EXPECT_EQ (markOf (*other), -1.0) << "its DIP is off";

    modulateTo (0.302f);
    e.timerCallback();
    EXPECT_NEAR (markOf (*knob), 0.3, 1.0e-4) << "0.002 of the travel is not enough";
    // The step is measured from the mark last shown, which is still 0.3 because 0.302 was passed
    // over. The distance is now 0.0025, and that is enough to move it.
    modulateTo (0.3025f);
    e.timerCallback();
    EXPECT_NEAR (markOf (*knob), 0.3025, 1.0e-4);

    p.engine.shownModulated[knob->param] = range.end + 100.0f;
    e.timerCallback();
    EXPECT_EQ (markOf (*knob), 1.0) << "clamped to the travel";

    set (P::dip1_on, 0.0f);
    e.timerCallback();
    EXPECT_EQ (markOf (*knob), -1.0);

    // The wind is still blowing from the step above, so switching on this DIP is all the second
    // knob lacked.
    set (P::dip16_on, 1.0f);
    p.engine.shownModulated[other->param] = getRange (other->param).convertFrom0to1 (0.75f);
    e.timerCallback();
    EXPECT_NEAR (markOf (*other), 0.75, 1.0e-4);
}

TEST (EditorTimer, MidiUndoAndRedoButtonsFollowTheProcessor)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = rig.processor;
    p.undoManager.clearUndoHistory();
    e.timerCallback();
    EXPECT_FALSE (e.undoButton.isEnabled());
    EXPECT_FALSE (e.redoButton.isEnabled());
    EXPECT_FALSE (e.midiButton.getToggleState());

    auto values = valuesOf (p);
    values[P::grain_size] = 300.0f;
    p.setValues (values, true);
    e.timerCallback();
    EXPECT_TRUE (e.undoButton.isEnabled());
    EXPECT_FALSE (e.redoButton.isEnabled());
    // Undone on the manager and not through the button, so the tick alone can have changed the two
    // buttons.
    p.undoManager.undo();
    e.timerCallback();
    EXPECT_FALSE (e.undoButton.isEnabled());
    EXPECT_TRUE (e.redoButton.isEnabled());

    // Holds the parameter that waits for a controller, or -1 when none does.
    p.midiMap->learnTarget = P::grain_size;
    e.timerCallback();
    EXPECT_TRUE (e.midiButton.getToggleState()) << "lit while a learn waits";
    p.midiMap->learnTarget = -1;
    e.timerCallback();
    EXPECT_FALSE (e.midiButton.getToggleState());
}
