// The GRAIN page: where the light reads the sound (DEPTH), what the grains are
// like (GRAIN) and how notes land in the sound (CHOP). DEPTH and GRAIN carry a
// note naming the READ modes they play in, and dim when READ leaves them out.

#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/Chip.h"
#include "ui/kit/Legible.h"
#include "ui/kit/Pill.h"
#include "ui/kit/Stack.h"

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

// Fills pages[5], which showPage() shows for PageId::grain. One rule per section drives both its
// note and its dimming.
void VellBrisancaEditor::buildGrain()
{
    using Rule = std::function<bool (ReadMode::Id)>;

    // Names the READ modes its section plays in, or says it is silent now;
    // drawn anew when that changes.
    class ReadNote : public juce::Component,
                     public juce::Timer
    {
    public:
        // shownPlaying starts from playsNow(), which uses `processor` and `playing`. Members are
        // initialised in the order they are declared, so those two must stay declared ahead of it.
        ReadNote (VellBrisancaProcessor& owner, Rule rule, const juce::String& noteText)
            : processor (owner), playing (std::move (rule)), text (noteText), shownPlaying (playsNow())
        {
            // Lets clicks pass through the note to what lies beneath.
            setInterceptsMouseClicks (false, false);
            // Looks at the mode four times a second; the Timer base stops itself when the note is
            // destroyed.
            startTimer (250);
        }
        ~ReadNote() override = default;

        void paint (juce::Graphics& g) override
        {
            // Asks for the mode afresh, so a repaint between two ticks is already right. In a mode
            // the rule refuses, DEPTH's note reads "NOT PLAYING NOW: READ LIGHT".
            const bool plays = playsNow();
            g.setFont (LookAndFeel::font (12.0f));
            g.setColour (plays ? vell::legible::reach (palette().dim, palette().panel, 5.0f) : palette().accent);
            g.drawText (plays ? text : "NOT PLAYING NOW: " + text, getLocalBounds(),
                        juce::Justification::centredRight, true);
        }

        void timerCallback() override
        {
            const bool plays = playsNow();
            if (plays == shownPlaying)
                return;
            shownPlaying = plays;
            repaint();
        }

    private:
        // The parameter is held as a float, so it is rounded before it becomes a mode.
        // section.active below converts it the same way, and the two must agree or the note would
        // contradict the dimming.
        bool playsNow() const { return playing ((ReadMode::Id) juce::roundToInt (processor.rawValues[P::read]->load())); }

        VellBrisancaProcessor& processor;
        Rule playing;
        juce::String text;
        bool shownPlaying;
    };

    auto& p = processor;
    // The rule is copied into the note and into section.active, as both are called long after
    // buildGrain() returns. `p` refers to the editor's processor and not to a local copy, so the
    // stored function can go on using it.
    const auto addReadNote = [&p] (Section& section, Rule rule, const juce::String& text)
    {
        section.addHeader<ReadNote> (p, rule, text);
        section.active = [&p, rule]
        { return rule ((ReadMode::Id) juce::roundToInt (p.rawValues[P::read]->load())); };
    };

    auto& grainPage = pages[5];

    auto& depth = grainPage.addSection ("DEPTH", 104);
    // Four columns for the four entries below: three knobs and the stack with FREEZE.
    depth.minColumns = 4;
    addReadNote (depth, [] (ReadMode::Id mode) { return mode == ReadMode::light; }, "READ LIGHT");
    depth.add<Knob> (0, p, P::position, "POSITION");
    depth.add<Knob> (0, p, P::scan, "SCAN");
    depth.add<Knob> (0, p, P::spray, "SPRAY");
    // Stack's add() returns the new pill, so the tooltip lands on the pill and not on the stack.
    depth.add<Stack> (0)
        .add<Pill> (p, P::freeze, "FREEZE")
        .setTooltip ("FREEZE: the light stops where it is (the layer turns to ice)");

    auto& grain = grainPage.addSection ("GRAIN", 176);
    // Written as "not sample", so light and pass both count as playing, and so would a mode added
    // later.
    addReadNote (grain, [] (ReadMode::Id mode) { return mode != ReadMode::sample; }, "READ LIGHT / PASS");
    grain.add<Knob> (0, p, P::grain_size, "SIZE");
    grain.add<Knob> (0, p, P::grain_density, "DENSITY");
    grain.add<Knob> (0, p, P::grain_pitch, "PITCH");
    grain.add<Knob> (0, p, P::grain_scatter, "SCATTER");
    grain.add<Knob> (1, p, P::grain_loose, "LOOSE");
    grain.add<Knob> (1, p, P::grain_spread, "SPREAD");
    grain.add<Knob> (1, p, P::grain_reverse, "REVERSE");
    auto& shapes = grain.add<Stack> (1);
    shapes.add<Chip> (p, P::grain_shape);
    shapes.add<Chip> (p, P::grain_interval);

    // CHOP gets no read note, and its `active` is not set here, so the READ mode does not dim it
    // through this code.
    auto& chop = grainPage.addSection ("CHOP", 104);
    chop.minColumns = 3;
    chop.add<Stack> (0).add<Chip> (p, P::chop_mode, "CHOP").setTooltip (
        "CHOP: every note lands somewhere new in the sound: STEP the next slice, RANDOM any, KEYS each key its own "
        "slice at the sound's own pitch (play the PLAYER into it)");
    chop.add<Stack> (0).add<Chip> (p, P::chop_slices, "SLICES").setTooltip (
        "SLICES: how many places CHOP cuts START .. END into");
    chop.add<Stack> (0).add<Chip> (p, P::chop_move, "MOVE").setTooltip (
        "MOVE: after a note lands, its light stays STILL, reads on at 1/2X, 1X (as recorded), 2X, or BACK");
}
