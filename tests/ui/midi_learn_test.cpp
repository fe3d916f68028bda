// A knob waiting for a MIDI learn, in the editor at its default size: its
// label whole inside its box, nothing of it left on screen once the learn
// ends however it ends, and Escape cancelling it.

#include "tests/EditorTestKit.h"
#include "tests/RepaintRecorder.h"
#include "ui/editor/MidiLinksMenu.h"
#include "ui/kit/FitText.h"
#include "ui/kit/MidiMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
const juce::KeyPress escape (juce::KeyPress::escapeKey);

// Starts the learn through the knob menu's own handler instead of storing learnTarget by hand, so
// the tests begin from the state a user's choice leaves. The empty status callback means no status
// line is asked for.
void learn (VellBrisancaProcessor& p, int target) { ui::handleMidiMenu (p, target, ui::MidiMenuItem::learn, {}); }

// The caption strip under a knob's dial.
juce::Rectangle<int> captionBox (const ui::Knob& knob)
{
    // In the knob's own coordinates: 2 px in from each side and 14 px high, 3 px below the dial. A
    // knob 60 px wide gives columns 2 to 58. The numbers repeat the knob's layout, so a change
    // there has to be made here too.
    return { 2, knob.slider.getBottom() + 3, knob.getWidth() - 4, 14 };
}

// The columns from the first to the last that hold some of `colour` inside `area`.
juce::Range<int> inkColumns (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    // -1 stands for no column found yet, as 0 is a real column.
    int first = -1, last = -1;
    for (int x = area.getX(); x < area.getRight(); ++x)
        if (count (image, colour, { x, area.getY(), 1, area.getHeight() }, 40) > 0)
        {
            first = first < 0 ? x : first;
            last = x;
        }
    // The end is one past the last inked column, as in juce::Range and Rectangle::getRight, so ink
    // in columns 5 to 9 gives 5..10. With no ink the range is the empty 0..0.
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}
} // namespace

TEST (MidiLearn, EveryKnobsWaitingLabelFitsItsBoxWhole)
{
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        EditorRig rig;
        auto& e = *rig.editor;
        e.applySkin (skin, false);
        const auto& p = palette();
        // Both counts are checked after the loop, so a pass cannot come from knobs that were
        // skipped.
        int tried = 0, moveAControl = 0;
        for (auto* knob : e.knobs)
        {
            if (knob->getWidth() <= 0)
                continue; // on a layer not laid out
            SCOPED_TRACE (knob->caption() + " " + knob->getBounds().toString());
            ++tried;
            // The map holds a single learn target, so each call takes the learn over from the knob
            // before and no cancel is needed between them.
            learn (rig.processor, knob->param);
            const auto box = captionBox (*knob);
            const auto& text = knob->learnLabel();
            moveAControl += text == "MOVE A CONTROL" ? 1 : 0;
            const auto font = ui::fittedFont (text, (float) box.getWidth(), LookAndFeel::font, 13.0f, 0.75f);
            EXPECT_LE (font.getStringWidthFloat (text), (float) box.getWidth());

            // Drawn as that whole text in that font, centred in the box.
            const auto image = drawn (*knob);
            // The reference holds nothing but the text, so anything else the knob paints in the
            // caption's rows shows up as a difference.
            const auto whole = drawn (knob->getWidth(), knob->getHeight(), [&] (juce::Graphics& g) {
                g.setColour (p.accent);
                g.setFont (font);
                g.drawText (text, box, juce::Justification::centredTop, false);
            });
            // The rows are compared over the knob's whole width, not just the box, so letters
            // running into the 2 px margins are caught as well.
            int differing = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = 0; x < knob->getWidth(); ++x)
                    differing += near (image.getPixelAt (x, y), whole.getPixelAt (x, y), 8) ? 0 : 1;
            EXPECT_EQ (differing, 0);
            // The search reaches 2 px past the box on both sides; looking only inside it could
            // never find ink that spills out. No ink at all gives 0..0, whose start lies left of
            // the box's 2, so a blank caption fails too.
            const auto ink = inkColumns (image, p.accent, box.expanded (2, 0));
            EXPECT_GE (ink.getStart(), box.getX());
            EXPECT_LE (ink.getEnd(), box.getRight());
        }
        EXPECT_GT (tried, 60);
        EXPECT_GE (moveAControl, tried - 2) << "all but the narrowest say it in full";
    }
}

TEST (MidiLearn, AnEndedLearnLeavesNothingOfItsLabelOnScreen)
{
    struct End
    {
        const char* name;
        std::function<void (VellBrisancaEditor&)> end;
    };
    // The last two differ from the cancels: a learned controller also leaves a link behind, and
    // another knob's learn leaves the map still waiting, but for P::decay.
    const End ends[] {
        { "CANCEL on the knob's menu",
          [] (VellBrisancaEditor& e) { ui::handleMidiMenu (e.processor, P::attack, ui::MidiMenuItem::cancel, {}); } },
        { "CANCEL on the MIDI menu", [] (VellBrisancaEditor& e) { e.midiLinksChosen (ui::MidiLinksItem::cancelLearn); } },
        { "Escape", [] (VellBrisancaEditor& e) { e.keyPressed (escape); } },
        { "a controller learned", [] (VellBrisancaEditor& e) { e.processor.midiMap->handleControlChange (1, 74, 64); } },
        { "another knob's learn", [] (VellBrisancaEditor& e) { learn (e.processor, P::decay); } },
    };
    for (const auto& end : ends)
    {
        SCOPED_TRACE (end.name);
        // A new editor for every way of ending, so no link or waiting learn carries over to the
        // next.
        EditorRig rig;
        auto& e = *rig.editor;
        auto& knob = knobFor (e, P::attack);
        learn (rig.processor, P::attack);
        e.timerCallback();
        // From here on this image stands for the pixels on the display; it changes only where a
        // repaint is asked for.
        auto screen = drawn (knob);
        // Without a label on screen to begin with, finding none at the end would prove nothing.
        ASSERT_GT (count (screen, palette().accent, captionBox (knob), 40), 10);

        // What the screen shows once the areas asked for after the end are drawn anew.
        std::vector<juce::Rectangle<int>> asked;
        {
            RepaintRecorder repaints (knob);
            repaints.clear();
            end.end (e);
            // The tick runs while the recorder is still listening, so a repaint counts whether the
            // ending itself or the editor's timer asks for it.
            e.timerCallback();
            asked = repaints.asked();
        }
        const auto now = drawn (knob);
        for (const auto& area : asked)
        {
            // Emptied first because drawImageAt blends: where the new picture is transparent, old
            // label pixels would otherwise show through.
            screen.clear (area);
            juce::Graphics g (screen);
            g.reduceClipRegion (area);
            g.drawImageAt (now, 0, 0);
        }

        // Not compared with -1, since after another knob's learn the target is P::decay.
        EXPECT_NE (rig.processor.midiMap->learnTarget.load(), P::attack);
        EXPECT_EQ (count (screen, palette().accent, captionBox (knob), 40), 0);
        int stale = 0; // the caption back, and a new CC badge, drawn everywhere
        for (int y = 0; y < now.getHeight(); ++y)
            for (int x = 0; x < now.getWidth(); ++x)
                stale += screen.getPixelAt (x, y) != now.getPixelAt (x, y) ? 1 : 0;
        // A pixel that changed outside the repainted areas still has its old colour in `screen`
        // and is counted here.
        EXPECT_EQ (stale, 0);
    }
}

TEST (MidiLearn, EscapeCancelsAWaitingLearnAndOnlyThen)
{
    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_FALSE (e.keyPressed (escape)) << "nothing waits: Escape is left to others";

    learn (rig.processor, P::attack);
    EXPECT_TRUE (e.keyPressed (escape));
    EXPECT_EQ (rig.processor.midiMap->learnTarget.load(), -1);
    EXPECT_EQ (e.status, "MIDI LEARN  |  CANCELLED");
}
