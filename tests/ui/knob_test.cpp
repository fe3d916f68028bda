// The knob: its dial geometry, modulation slot, caption states, CC badge and
// the shared readout it writes.
#include "tests/KitTestKit.h"
#include "ui/kit/ControlGeometry.h"
#include "ui/kit/Knob.h"
#include "ui/kit/Readout.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;
using ui::Knob;

namespace
{
// Links a controller to a parameter by writing straight into the MIDI map. A slot stores the
// parameter's index plus one, so parameter 0 is stored as 1 and anything reading a slot has to
// subtract one.
void link (VellBrisancaProcessor& p, int channel, int cc, int target)
{
    p.midiMap->links[(size_t) vell::MidiMap::slotOf (channel, cc)].store (target + 1);
}

// The readout is shared by all knobs, so a test that checks it has to clear what an earlier knob
// may have left there.
void clearReadout() { ui::readout() = {}; }

// The caption strip under the dial of a 60 x 80 knob, painted three times larger.
const juce::Rectangle<int> captionArea { 2 * 3, 57 * 3, 56 * 3, 14 * 3 };
} // namespace

// The rows agree with a square side of min (w - 10, h - 24, 46), centred across the width and, in
// height, within what is left above the bottom 18 pixels. For 60 x 80 that gives 46, x = (60 - 46)
// / 2 = 7 and y = (80 - 18 - 46) / 2 = 8.
TEST (Knob, DialGeometry)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> dial;
    };
    const Case cases[] {
        { 60, 80, { 7, 8, 46, 46 } },
        { 100, 120, { 27, 28, 46, 46 } }, // never above 46
        { 40, 80, { 5, 16, 30, 30 } },    // narrow: w - 10
        { 80, 50, { 27, 3, 26, 26 } },    // low: h - 24
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::knobDial (c.w, c.h), c.dial) << c.w << " x " << c.h;
}

// The loop searches dipTargets the slow way and expects modSlotOf to agree for every parameter,
// with -1 for those that have no slot.
TEST (Knob, ModulationSlotOfEveryParameter)
{
    for (int param = 0; param < numParams; ++param)
    {
        int expected = -1;
        for (int slot = 0; slot < 18; ++slot)
            if (dipTargets[slot] == param)
                expected = slot;
        EXPECT_EQ (ui::modSlotOf (param), expected) << param;
    }
    // The loop takes its answers from dipTargets itself, so it would still pass if the table were
    // reordered. These fixed slots catch that.
    EXPECT_EQ (ui::modSlotOf (P::position), 0);
    EXPECT_EQ (ui::modSlotOf (P::master_tilt), 15);
    EXPECT_EQ (ui::modSlotOf (P::shore_y), 17);
    EXPECT_EQ (ui::modSlotOf (P::attack), -1);

    VellBrisancaProcessor p;
    EXPECT_EQ (Knob (p, P::grain_size, "SIZE").modSlot, 3);
    EXPECT_EQ (Knob (p, P::attack, "ATTACK").modSlot, -1);
}

TEST (Knob, PropertiesTooltipAndPlainDefaultOnDoubleClick)
{
    VellBrisancaProcessor p;
    Knob size (p, P::grain_size, "SIZE"), pitch (p, P::grain_pitch, "PITCH");
    EXPECT_EQ ((int) size.getProperties()["midiTarget"], (int) P::grain_size);
    EXPECT_FALSE ((bool) size.slider.getProperties()["bipolar"]);
    EXPECT_TRUE ((bool) pitch.slider.getProperties()["bipolar"]);
    EXPECT_EQ (size.slider.getTooltip(), "Size");

    size.setSize (60, 80);
    // The synchronous notification passes the value to the parameter before the next line reads
    // it.
    size.slider.setValue (700.0, juce::sendNotificationSync);
    EXPECT_NEAR (p.rawValues[P::grain_size]->load(), 700.0f, 1.0f);
    // The point (23, 23) is the middle of the 46 pixel dial that a 60 x 80 knob gets.
    size.slider.mouseDoubleClick (mouseAt (size.slider, { 23.0f, 23.0f }, leftClick, 2));
    EXPECT_FLOAT_EQ (p.rawValues[P::grain_size]->load(), 140.0f); // the plain default, not 0..1
}

// The links are added out of slot order. Channel 3 with CC 10 gives way to channel 1 with CC 74,
// so the channel counts before the controller number; within channel 1, CC 20 then comes before CC
// 74.
TEST (Knob, BadgeNamesTheLowestLinkedSlot)
{
    VellBrisancaProcessor p;
    EXPECT_EQ (ui::ccBadge (p, P::grain_size), "");
    link (p, 3, 10, P::grain_size);
    EXPECT_EQ (ui::ccBadge (p, P::grain_size), "CC10");
    link (p, 1, 74, P::grain_size); // a lower channel: a lower slot
    EXPECT_EQ (ui::ccBadge (p, P::grain_size), "CC74");
    link (p, 1, 20, P::grain_size);
    EXPECT_EQ (ui::ccBadge (p, P::grain_size), "CC20");
    EXPECT_EQ (ui::ccBadge (p, P::attack), "");

    // Painted in the top-right corner in accent, above the dial.
    SkinScope scope (Skin::vell);
    Knob linked (p, P::grain_size, "SIZE"), plain (p, P::attack, "ATTACK");
    for (auto* k : { &linked, &plain })
        k->setSize (60, 80);
    // The strip ends at y = 8, where the dial of a 60 x 80 knob begins, so no pixel of the dial
    // can be taken for the badge.
    const juce::Rectangle<int> corner (26, 0, 34, 8);
    EXPECT_GT (count (drawn (linked), palette().accent.withAlpha ((juce::uint8) 0xcc), corner, 60), 0);
    EXPECT_TRUE (blank (drawn (plain), corner));
}

TEST (Knob, CaptionShowsMoveAControlWhileLearning)
{
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        // A new processor for each skin, so the learn target set in one pass is not still there in
        // the next.
        VellBrisancaProcessor p;
        Knob knob (p, P::grain_size, "SIZE");
        knob.setSize (60, 80);

        const auto idle = drawn (knob, 3.0f);
        // The idle caption has to use the ink and no accent at all, which makes the accent counted
        // below proof of the learn prompt.
        EXPECT_EQ (count (idle, palette().accent, captionArea, 10), 0);
        EXPECT_GT (count (idle, palette().ink.withAlpha ((juce::uint8) 0xc7), captionArea, 10), 0);

        // No call tells the knob about this: it has to read the learn target when it is painted.
        p.midiMap->learnTarget.store (P::grain_size);
        EXPECT_GT (count (drawn (knob, 3.0f), palette().accent, captionArea, 10), 20);

        p.midiMap->learnTarget.store (P::attack); // a learn for another target
        EXPECT_EQ (count (drawn (knob, 3.0f), palette().accent, captionArea, 10), 0);
    }
}

// The text is the caption, three spaces and the trimmed value text, while the value beside it is
// the parameter's normalised one, not the 250 shown to the user.
TEST (Knob, ReportWritesCaptionAndValueText)
{
    VellBrisancaProcessor p;
    Knob knob (p, P::grain_size, "SIZE");
    knob.slider.setValue (250.0, juce::sendNotificationSync);
    clearReadout();

    knob.report();
    const auto own = p.params[P::grain_size]->getCurrentValueAsText().trim();
    EXPECT_EQ (ui::readout().text, "SIZE   " + own);
    EXPECT_FLOAT_EQ (ui::readout().value, p.params[P::grain_size]->getValue());
    EXPECT_GT (ui::readout().timeMs, 0.0);

    // A custom formatter replaces the parameter's own text and is given the plain value. Its
    // padding is there to show that its result is trimmed as well.
    knob.textFromValue = [] (float v) { return "  " + juce::String (juce::roundToInt (v)) + " GRAINS "; };
    knob.report();
    EXPECT_EQ (ui::readout().text, "SIZE   250 GRAINS");

    // An empty caption still leaves the three spaces in front of the value.
    Knob unnamed (p, P::attack, "");
    unnamed.report();
    EXPECT_TRUE (ui::readout().text.startsWith ("   "));
}

TEST (Knob, ChangesWithoutAHeldButtonLeaveTheReadout)
{
    VellBrisancaProcessor p;
    Knob knob (p, P::grain_size, "SIZE");
    clearReadout();

    knob.slider.setValue (300.0, juce::sendNotificationSync); // automation, MIDI, undo: no button held
    p.params[P::grain_size]->setValueNotifyingHost (0.9f);
    EXPECT_TRUE (ui::readout().text.isEmpty());
    EXPECT_EQ (ui::readout().timeMs, 0.0);

    // Calls the handler directly, as the start of a drag would, without needing a real mouse.
    knob.slider.onDragStart(); // a drag writes it
    EXPECT_TRUE (ui::readout().text.startsWith ("SIZE   "));
}

// There is one readout for all knobs, and it holds only the latest report. readoutFor gives it to
// the processor whose knob wrote it; any other gets an empty text and the value -1. When b
// reports, it therefore also takes the readout away from the first processor.
TEST (Readout, EachEditorReadsOnlyItsOwnProcessorsKnobs)
{
    VellBrisancaProcessor first, second;
    Knob a (first, P::grain_size, "SIZE"), b (second, P::level, "LEVEL");
    clearReadout();
    EXPECT_EQ (ui::readoutFor (first).value, -1.0f);

    a.report();
    EXPECT_TRUE (ui::readoutFor (first).text.startsWith ("SIZE"));
    EXPECT_TRUE (ui::readoutFor (second).text.isEmpty());
    EXPECT_EQ (ui::readoutFor (second).value, -1.0f);

    b.report();
    EXPECT_TRUE (ui::readoutFor (second).text.startsWith ("LEVEL"));
    EXPECT_TRUE (ui::readoutFor (first).text.isEmpty());
}
