// RESET: the parts, the apply on a real processor and its one undo step, and
// the panel's ticks, layout, keys, clicks and paint.

#include "processor/VellBrisancaProcessor.h"
#include "tests/TestSounds.h"
#include "tests/KitTestKit.h"
#include "tests/TakeFixture.h"
#include "tools/ResetPanel.h"
#include "tools/ResetParts.h"
#include "ui/views/ViewSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace vell::brisanca;
using vell::brisanca::ui::liveValues;
using vell::brisanca::ui::ResetPanel;

namespace
{
// Keeps the order of the table, which the status line and the undo description are later compared
// with.
juce::StringArray allParts()
{
    juce::StringArray names;
    for (const auto& part : getResetParts())
        names.add (part.name);
    return names;
}

// Values as the parameters hold them: plain values pass through each
// parameter's normalised range, a few ulps away.
void expectSameValues (const std::array<float, numParams>& a, const std::array<float, numParams>& b)
{
    // The tolerance grows with the range of the parameter: a range 300 wide allows a difference of
    // 0.003, a range of 1 only 0.00001.
    for (int i = 0; i < numParams; ++i)
        EXPECT_NEAR (a[(size_t) i], b[(size_t) i], 1.0e-5f * (getRange (i).end - getRange (i).start))
            << specs()[(size_t) i].id;
}

// Every parameter away from its default (as far as its range lets it).
void moveEverything (VellBrisancaProcessor& p)
{
    auto values = defaultValues();
    for (int i = 0; i < numParams; ++i)
    {
        const auto& range = getRange (i);
        // A default in the upper half of the normalised range goes to the bottom, any other to the
        // top, so a default of exactly 0.5 moves to 1. The distance is then at least half the
        // range, far beyond the tolerance of expectSameValues.
        values[(size_t) i] = range.convertFrom0to1 (range.convertTo0to1 (values[(size_t) i]) > 0.5f ? 0.0f : 1.0f);
    }
    p.setValues (values, true);
}

// Each call copies the tone into a new object, so two sounds differ by pointer even though their
// audio is the same. The undo tests rely on that when they compare pointers.
RootSamplePtr sound (const char* name)
{
    auto s = std::make_shared<RootSample> (*testkit::makeTone (0.3));
    s->name = name;
    return s;
}

// Gives the panel the size that the fixed coordinates in the tests below are worked out for; the
// card then lies at 200, 120 and is 600 by 400.
ResetPanel& canvasPanel (ResetPanel& panel)
{
    panel.setBounds (0, 0, 1000, 640);
    return panel;
}
} // namespace

TEST (ResetParts, NineteenPartsCoverEveryParameterOnce)
{
    const auto& parts = getResetParts();
    ASSERT_EQ (parts.size(), 19u);
    // Counting instead of marking catches both mistakes: a parameter left out of the table stays
    // at 0, and one listed in two parts reaches 2.
    std::array<int, numParams> seen {};
    for (const auto& part : parts)
        for (int p : part.params)
            ++seen[(size_t) p];
    for (int p = 0; p < numParams; ++p)
        EXPECT_EQ (seen[(size_t) p], 1) << specs()[(size_t) p].id;

    EXPECT_TRUE (parts[7].params.empty()); // SAMPLES
    EXPECT_TRUE (parts[8].params.empty()); // AMALGAMA
    EXPECT_EQ (parts[5].params.size(), 38u);
    EXPECT_EQ (parts[4].name, "START / END");
}

TEST (ResetParts, EverythingIsACleanStartThatOneUndoBringsBack)
{
    // The state is filled with something to lose in each place the reset has to clear: wall, morph
    // slot, morph point and mode, last take, parameters, preset name and program.
    VellBrisancaProcessor p;
    p.placeRoot (sound ("wall"), true);
    p.morphSlots[1] = sound ("b");
    p.morphPoint = { 0.3f, 0.2f };
    p.morphMode = 2;
    p.lastTake = sound ("take");
    moveEverything (p);
    p.presetName = "BREATH";
    p.currentProgram = 12;
    // Read back from the processor instead of taken from the array that was set, because the trip
    // through the normalised ranges shifts the values slightly.
    const auto moved = liveValues (p);

    juce::StringArray status;
    // Hooked up only now, so that messages from the setup cannot be counted and the size of 1
    // below belongs to the reset alone.
    p.onStatus = [&status] (const juce::String& s) { status.add (s); };
    applyReset (p, allParts());

    expectSameValues (liveValues (p), defaultValues());
    EXPECT_EQ (p.root, nullptr);
    EXPECT_EQ (p.lastTake, nullptr);
    for (size_t s = 1; s < 8; ++s)
        EXPECT_EQ (p.morphSlots[s], nullptr);
    EXPECT_EQ (p.morphPoint, juce::Point<float> (0.0f, -0.82f));
    EXPECT_EQ (p.presetName, "INIT");
    EXPECT_EQ (p.currentProgram, 0);
    ASSERT_EQ (status.size(), 1);
    EXPECT_EQ (status[0], "RESET  |  " + allParts().joinIntoString (", ") + "   (EVERYTHING ELSE STAYS; UNDO TAKES IT BACK)");
    EXPECT_TRUE (p.undoManager.getUndoDescription().startsWith ("RESET  PLAY, DEPTH"));

    // A single undo has to restore parameters, sounds and morph settings together; if the reset
    // were split over several transactions, some of the checks below would still see the cleared
    // state.
    ASSERT_TRUE (p.undoManager.undo());
    expectSameValues (liveValues (p), moved);
    EXPECT_NE (p.root, nullptr);
    EXPECT_NE (p.lastTake, nullptr);
    EXPECT_NE (p.morphSlots[1], nullptr);
    EXPECT_EQ (p.morphMode, 2);
    EXPECT_EQ (p.presetName, "INIT") << "the preset name is not part of the undo";
}

TEST (ResetParts, OneUndoAfterEachWayOfClearingTheSoundsBringsTheAmalgamaBackWhole)
{
    // Three routes to an empty instrument, run through the same checks: the SAMPLES part alone,
    // all parts, and factory preset 0. The name of the route is added to the failure messages.
    const std::pair<const char*, std::function<void (VellBrisancaProcessor&)>> clearings[] {
        { "RESET SAMPLES", [] (VellBrisancaProcessor& p) { applyReset (p, { "SAMPLES" }); } },
        { "RESET everything", [] (VellBrisancaProcessor& p) { applyReset (p, allParts()); } },
        { "INIT from the menu", [] (VellBrisancaProcessor& p) { p.loadFactoryPreset (0, true); } },
    };
    for (const auto& [name, clear] : clearings)
    {
        VellBrisancaProcessor p;
        p.placeRoot (sound ("wall"), true);
        p.morphSlots[1] = sound ("b");
        p.morphSlots[6] = sound ("g");
        p.morphRegions[1] = { 0.25f, 0.5f };
        p.morphPoint = { 0.3f, 0.2f };
        p.morphMode = 2;
        p.morphCurve = 1;
        p.morphAlign = 1;
        p.lastTake = sound ("take");
        // Taken before the clearing, and together with the two pointers below it lets the undo be
        // checked for the very same sound objects, not merely for some sound being there.
        const auto before = p.currentMorphState();
        const auto wall = p.root;
        const auto take = p.lastTake;

        clear (p);
        // These two checks stop the test early if the route cleared nothing; otherwise the
        // comparisons after the undo would pass without the undo having done anything.
        ASSERT_EQ (p.root, nullptr) << name;
        ASSERT_EQ (p.morphPoint, juce::Point<float> (0.0f, -0.82f)) << name;

        ASSERT_TRUE (p.undoManager.undo()) << name;
        EXPECT_EQ (p.root, wall) << name;
        EXPECT_EQ (p.lastTake, take) << name;
        const auto after = p.currentMorphState();
        EXPECT_EQ (after.point, before.point) << name;
        EXPECT_EQ (after.slots, before.slots) << name;
        EXPECT_EQ (after.regions, before.regions) << name;
        EXPECT_EQ (std::tuple (after.mode, after.curve, after.align), std::tuple (2, 1, 1)) << name;

        // And REDO clears it all again.
        ASSERT_TRUE (p.undoManager.redo()) << name;
        EXPECT_EQ (p.root, nullptr) << name;
        EXPECT_EQ (p.morphSlots[0], nullptr) << name;
        EXPECT_EQ (p.morphSlots[1], nullptr) << name;
        EXPECT_EQ (p.morphPoint, juce::Point<float> (0.0f, -0.82f)) << name;
    }
}

TEST (ResetParts, EverythingMidTakeLeavesNoTakeAfterTheNextTicks)
{
    vell::testkit::TakeFixture f;
    // The take is started and given 9600 samples of tone, and the check below makes sure that it
    // is still running when the reset arrives.
    f.p.toggleTake();
    f.feed (vell::testkit::toneBetweenSilences (0, 9600));
    ASSERT_TRUE (f.p.takeRuns());

    applyReset (f.p, allParts());
    // The silence and the two ticks give a take that survived the reset the chance to end and be
    // delivered. It would then show up as lastTake or root, which is why both are checked only
    // after the ticks.
    f.feed (std::vector<float> (1024, 0.0f));
    f.p.tick();
    f.p.tick();
    EXPECT_FALSE (f.p.takeRuns());
    EXPECT_EQ (f.p.lastTake, nullptr);
    EXPECT_EQ (f.p.root, nullptr);
    EXPECT_EQ (f.p.presetName, "INIT");
}

TEST (ResetParts, ChosenPartsOnlyAndTheSoundsClearedOnce)
{
    VellBrisancaProcessor p;
    p.placeRoot (sound ("wall"), true);
    p.morphSlots[2] = sound ("c");
    moveEverything (p);
    const auto moved = liveValues (p);

    applyReset (p, { "GRAIN", "AMALGAMA" });
    auto expected = moved;
    // Walks the enum from grain_size to grain_shape, both included, so the parameters of GRAIN
    // have to stay next to each other in it. All other entries of expected keep their moved
    // values.
    for (int i = P::grain_size; i <= P::grain_shape; ++i)
        expected[(size_t) i] = specs()[(size_t) i].defaultValue;
    expectSameValues (liveValues (p), expected);
    EXPECT_NE (p.root, nullptr) << "AMALGAMA leaves the wall";
    EXPECT_EQ (p.morphSlots[2], nullptr);
    EXPECT_EQ (p.presetName, "INIT");

    // SAMPLES with AMALGAMA empties the morph once.
    p.morphSlots[2] = sound ("c");
    // Each of the two parts empties the morph when chosen alone, so a reset that simply ran both
    // would raise the version by 2.
    const int version = p.morphVersion;
    applyReset (p, { "SAMPLES", "AMALGAMA" });
    EXPECT_EQ (p.morphVersion, version + 1);
    EXPECT_EQ (p.root, nullptr);

    // Parts already at rest touch no parameter.
    applyReset (p, { "GRAIN" });
    // GRAIN went back to its defaults in the first reset and nothing has moved it since, so there
    // is no action to record.
    EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction(), 0);
}

TEST (ResetPanel, TicksQuickPicksAndStoredValue)
{
    ResetPanel panel;
    ASSERT_EQ (panel.parts.size(), 19u);
    EXPECT_EQ (panel.groups, juce::StringArray ({ "THE SOUND", "THE SAMPLES", "EFFECTS", "THE PLAYER" }));
    // A new panel starts with 13 of the 19 parts ticked; the parts that hold sounds are among
    // those left out.
    EXPECT_EQ (panel.ticked().size(), 13);
    EXPECT_FALSE (panel.ticked().contains ("SAMPLES"));
    EXPECT_FALSE (panel.ticked().contains ("AMALGAMA"));
    EXPECT_FALSE (panel.ticked().contains ("EUCLID"));

    ASSERT_EQ (panel.quickRows.size(), 4u);
    EXPECT_EQ (panel.quickRows[3].first->getTooltip(), "Tick everything");
    EXPECT_EQ (panel.quickRows[0].first->getTooltip(), "Tick PLAY, DEPTH, GRAIN, VOICE, START / END, DIPS, SHORE");
    EXPECT_EQ (panel.parts[7].button->getTooltip(), getResetParts()[7].help);

    // triggerClick only posts the click, so the messages have to be pumped before the ticks are
    // read. The pick replaces the ticks instead of adding to them: PLAY was ticked before and is
    // gone afterwards.
    panel.quickRows[1].first->triggerClick();
    vell::testkit::pumpMessages();
    EXPECT_EQ (panel.ticked(), juce::StringArray ({ "FX", "ECHO", "SPACE", "MASTER", "VOCODER", "INPUT" }));
    EXPECT_EQ (panel.storedTicks(), "FX|ECHO|SPACE|MASTER|VOCODER|INPUT");

    // Names are split at the bar, so START / END can keep its spaces, and a name that no part
    // carries is dropped.
    panel.restoreTicks ("PLAY|START / END|NOT A PART");
    EXPECT_EQ (panel.ticked(), juce::StringArray ({ "PLAY", "START / END" }));
    panel.restoreTicks ("");
    EXPECT_EQ (panel.ticked().size(), 2) << "an empty value keeps the ticks";
    // Unlike the empty value, this text is not empty but names no part, so it clears all ticks,
    // and with nothing ticked the RESET button is disabled.
    panel.restoreTicks ("NOTHING");
    EXPECT_TRUE (panel.ticked().isEmpty());
    EXPECT_FALSE (panel.resetButton.isEnabled());
}

TEST (ResetPanel, KeysClicksAndTheCardStayingPut)
{
    ResetPanel panel;
    canvasPanel (panel);
    int cancels = 0;
    juce::StringArray reset;
    panel.onCancel = [&cancels] { ++cancels; };
    panel.onReset = [&reset] (const juce::StringArray& names) { reset = names; };

    using vell::testkit::leftClick;
    // The card spans 200 to 800 across and 120 to 520 down, so 500, 300 lies on it and 100, 100
    // beside it.
    panel.mouseDown (vell::testkit::mouseAt (panel, { 500.0f, 300.0f }, leftClick));
    EXPECT_EQ (cancels, 0) << "a click on the card does nothing";
    panel.mouseDown (vell::testkit::mouseAt (panel, { 100.0f, 100.0f }, leftClick));
    EXPECT_EQ (cancels, 1) << "the veil cancels";

    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (reset.size(), 13);
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (cancels, 2);
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a')));
    // Escape counts only without modifiers; with shift the key is reported as unused.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));

    panel.restoreTicks ("NOTHING");
    // Without this the 13 names from the first RETURN would still be in the list and hide whether
    // the second one called onReset. The key is reported as used even though nothing happens.
    reset.clear();
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (reset.isEmpty()) << "nothing ticked: RETURN does nothing";
}

TEST (ResetPanel, CardLayoutOnTheCanvas)
{
    ResetPanel panel;
    canvasPanel (panel);
    // Centred: (1000 - 600) / 2 = 200 and (640 - 400) / 2 = 120.
    EXPECT_EQ (panel.card, juce::Rectangle<int> (200, 120, 600, 400));

    // An unknown name gives an empty rectangle, so a renamed part fails the comparison instead of
    // being passed over.
    auto at = [&panel] (const char* name) {
        for (const auto& part : panel.parts)
            if (part.name == name)
                return part.button->getBounds();
        return juce::Rectangle<int>();
    };
    // Columns are 95 apart, 89 for the button and 6 for the gap, and rows are 30 apart. The sixth
    // button ends at 216 + 475 + 89 = 780; a seventh would pass the inner edge at 784, so SHORE
    // wraps.
    EXPECT_EQ (at ("PLAY"), juce::Rectangle<int> (216, 198, 89, 24));
    EXPECT_EQ (at ("SHORE"), juce::Rectangle<int> (216, 228, 89, 24)) << "SHORE alone on the second row";
    EXPECT_EQ (at ("DIPS"), juce::Rectangle<int> (216 + 5 * 95, 198, 89, 24));
    EXPECT_EQ (at ("SAMPLES").getY(), 120 + 162);
    EXPECT_EQ (at ("FX").getY(), 120 + 216);
    EXPECT_EQ (at ("REMOLINO"), juce::Rectangle<int> (216 + 3 * 95, 120 + 270, 89, 24));

    EXPECT_EQ (panel.quickRows[0].first->getBounds(), juce::Rectangle<int> (216, 120 + 306, 112, 24));
    // Two steps of 112 + 6 lead to 236, and the wider button of 168 with its gap of 6 gives the
    // 174 added below.
    EXPECT_EQ (panel.quickRows[2].first->getBounds(), juce::Rectangle<int> (216 + 236, 120 + 306, 168, 24));
    EXPECT_EQ (panel.quickRows[3].first->getX(), 216 + 236 + 174);
    // The right edge is 696 + 88 = 784, 16 inside the card, and CANCEL ends at 690, leaving a gap
    // of 6.
    EXPECT_EQ (panel.resetButton.getBounds(), juce::Rectangle<int> (696, 476, 88, 30));
    EXPECT_EQ (panel.cancelButton.getBounds(), juce::Rectangle<int> (610, 476, 80, 30));

    panel.setBounds (0, 0, 300, 200); // smaller than the card: it stays centred
    // The same centring as above: (300 - 600) / 2 = -150 and (200 - 400) / 2 = -100.
    EXPECT_EQ (panel.card, juce::Rectangle<int> (-150, -100, 600, 400));
}

TEST (ResetPanel, PaintsVeilCardAndTitles)
{
    for (const auto skin : vell::testkit::bothSkins)
    {
        vell::testkit::SkinScope scope (skin);
        LookAndFeel look;
        ResetPanel panel;
        panel.setLookAndFeel (&look);
        canvasPanel (panel);
        const auto image = vell::testkit::drawn (panel);
        const auto& p = palette();

        // The expected veil is the background at alpha 184 of 255. The first probe lies well
        // outside the card, the second 5 pixels inside its left edge.
        const auto veil = juce::Colour (p.background.withAlpha ((juce::uint8) 0xB8));
        EXPECT_TRUE (vell::testkit::near (image.getPixelAt (20, 20), veil, 3));
        EXPECT_FALSE (vell::testkit::near (image.getPixelAt (205, 300), veil, 3)) << "the card covers the veil";
        // The THE SOUND title in accent above the first row.
        EXPECT_GT (vell::testkit::count (image, p.accent, { 216, 180, 120, 14 }, 40), 5);
        panel.setLookAndFeel (nullptr);
    }
}
