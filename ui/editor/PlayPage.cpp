// The PLAY page: how a note reads and plays the sound, its envelope and the
// voice.

#include "engine/NoteName.h"
#include "ui/editor/PlayTexts.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/Chip.h"
#include "ui/kit/Pill.h"
#include "ui/kit/Stack.h"
#include "ui/views/EnvelopeView.h"

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

namespace
{
// The sound's length and tempo under WARP, looked at four times a second and
// drawn anew when its text changes.
class WarpNote : public juce::Component,
                 public juce::Timer
{
public:
    // Takes its first text at once, so the first tick asks for a redraw only if the text has
    // changed since.
    explicit WarpNote (VellBrisancaProcessor& owner) : processor (owner), shown (noteText())
    {
        setInterceptsMouseClicks (false, false);
        startTimer (250);
    }
    ~WarpNote() override = default;

    void paint (juce::Graphics& g) override
    {
        // Works the text out afresh instead of drawing shown, so a redraw that comes for another
        // reason also has the current settings. Only the timer updates shown.
        const auto text = noteText();
        if (text.isEmpty())
            return;
        g.setFont (LookAndFeel::font (12.0f));
        g.setColour (palette().accent);
        // One line, squeezed to no less than 0.8 of its width before it is cut short.
        g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1, 0.8f);
    }

    void timerCallback() override
    {
        auto text = noteText();
        if (text == shown)
            return;
        shown = std::move (text);
        repaint();
    }

private:
    // Empty while WARP is off or there is no sound to measure.
    juce::String noteText() const
    {
        // The switch is held as a float, so 0.5 parts off from on.
        if (processor.rawValues[P::warp_on]->load() < 0.5f)
            return {};
        const auto sound = processor.root;
        // The negated comparison refuses a rate of zero, below zero or NaN before the division
        // below.
        if (sound == nullptr || sound->samples.empty() || ! (sound->sampleRate > 0.0))
            return {};
        const double seconds = (double) sound->samples.size() / sound->sampleRate;
        // A chosen bar count wins over the analysis. With 96000 samples at 48000 Hz and 4 beats,
        // the text is "1 BAR  120 BPM".
        return warpNoteText (warpBeats (processor.rawValues[P::warp_bars]->load(), processor.warpInfo.get()), seconds);
    }

    // Must stay ahead of shown: members are initialised in this order, and the first value of
    // shown comes from noteText, which reads processor.
    VellBrisancaProcessor& processor;
    juce::String shown;
};

// Takes the control by its own type and hands it back, so a freshly added control can get its
// tooltip in the same expression.
template <typename Control>
Control& tipped (Control& control, const juce::String& tooltip)
{
    control.setTooltip (tooltip);
    return control;
}

// Replaces how a knob writes its value. The tooltip goes on the inner slider, and an empty one
// leaves the slider's tooltip as it was.
Knob& knobWith (Knob& knob, std::function<juce::String (float)> text, const juce::String& tooltip = {})
{
    knob.textFromValue = std::move (text);
    if (tooltip.isNotEmpty())
        knob.slider.setTooltip (tooltip);
    return knob;
}
} // namespace

// Fills page 0 in three sections. The helpers above supply tooltips and value texts, while the
// controls are tied to the processor by parameter id.
void VellBrisancaEditor::buildPlay()
{
    auto& playPage = pages[0];
    auto& p = processor;

    auto& sample = playPage.addSection ("SAMPLE", 108);
    // Seven is the sum of the pieces added below: a stack spanning 2, a plain stack, two knobs and
    // another stack spanning 2. Adding a piece or changing a span changes that sum.
    sample.minColumns = 7;
    {
        auto& playStack = sample.add<Stack> (0);
        // The span is a named property, so the compiler cannot catch a misspelt name.
        playStack.getProperties().set ("span", 2);
        tipped (playStack.add<Chip> (p, P::play_mode),
                "PLAY: CLASSIC plays while the key is down (LOOP keeps it going); ONE SHOT plays START .. END whatever the "
                "key does. GRAIN OFF: the sample itself; DEPTH OFF: each note's grains walk it the same way");
        tipped (playStack.add<Pill> (p, P::reverse, "REVERSE"), "REVERSE: from END back to START (GRAIN OFF)");

        auto& loopStack = sample.add<Stack> (0);
        tipped (loopStack.add<Pill> (p, P::loop_on, "LOOP"),
                "LOOP: CLASSIC keeps playing from LOOP START to END while the key is down");
        tipped (loopStack.add<Pill> (p, P::warp_on, "WARP"),
                "WARP: the sound in time with the DAW (its tempo from its name, \"120bpm\", or its length in bars); the "
                "key sets only the pitch. GRAIN OFF plays it; DEPTH OFF walks at its speed");

        // The value is a fraction: 0.25 reads "25 %".
        knobWith (sample.add<Knob> (0, p, P::loop_start, "FROM"), percentText,
                  "LOOP FROM: where the loop starts again, in START .. END");
        knobWith (sample.add<Knob> (0, p, P::loop_fade, "FADE"), percentText,
                  "LOOP FADE: the crossfade where the loop joins (no click)");

        auto& warpStack = sample.add<Stack> (0);
        warpStack.getProperties().set ("span", 2);
        tipped (warpStack.add<Chip> (p, P::warp_mode),
                "WARP MODE: BEATS keeps every hit a crisp hit (drums, loops), TONES stretches smoothly (pads, voices), "
                "AUTO picks by how many hits the sound has");
        tipped (warpStack.add<Chip> (p, P::warp_bars),
                "WARP BARS: how long the sound is (AUTO: from its name, or whole bars guessed from its length)");
        // Follows WARP through its own timer, so nothing here has to tell it about a change.
        warpStack.add<WarpNote> (p);

        tipped (sample.addHeader<Chip> (p, P::read, "READ"),
                "READ: how a note reads the sound. LIGHT: grains at the shared light (GRAIN page: DEPTH, GRAIN), "
                "BRISANCA's own way. PASS: grains, each note its own pass from START (or its CHOP slice), as PLAY / "
                "LOOP / WARP say. SAMPLE: the sample itself, as a sampler plays it");
        // False only in LIGHT; the choice is stored as a float, hence the rounding. The lambda is
        // kept after this method returns, but its capture refers to the processor itself and not
        // to the local name p, so the processor must outlive the section's use of it.
        sample.active = [&p] { return juce::roundToInt (p.rawValues[P::read]->load()) != ReadMode::light; };
    }

    auto& envelope = playPage.addSection ("ENVELOPE", 172);
    envelope.minColumns = 4;
    // Spans 4 to match the four knobs added at index 1.
    envelope.add<EnvelopeView> (0, p).getProperties().set ("span", 4);
    envelope.add<Knob> (1, p, P::attack, "ATTACK");
    envelope.add<Knob> (1, p, P::decay, "DECAY");
    knobWith (envelope.add<Knob> (1, p, P::sustain, "SUSTAIN"), percentText);
    envelope.add<Knob> (1, p, P::release, "RELEASE");

    auto& voice = playPage.addSection ("VOICE", 176);
    // Five for the knobs at index 0; the pieces at index 1 number only three.
    voice.minColumns = 5;
    voice.add<Knob> (0, p, P::drift, "DRIFT");
    voice.add<Knob> (0, p, P::level, "LEVEL");
    voice.add<Knob> (0, p, P::velocity, "VELOCITY");
    knobWith (voice.add<Knob> (0, p, P::root_key, "ROOT KEY"), vell::brisanca::noteName);
    voice.add<Knob> (0, p, P::tune, "TUNE");
    // The value is in seconds: 0.05 reads "50 ms", and anything below 0.001 reads "OFF".
    knobWith (voice.add<Knob> (1, p, P::glide, "GLIDE"), glideText);
    auto& voiceStack = voice.add<Stack> (1);
    tipped (voiceStack.add<Chip> (p, P::voice_mode),
            "POLY: every key a voice; MONO: one at a time, each key starts it again; LEGATO: one voice, keys retune it "
            "(GLIDE carries it); let go: back to a key still held");
    tipped (voiceStack.add<Chip> (p, P::bend_range), "BEND: the pitch wheel's range, in semitones");
    auto& holdStack = voice.add<Stack> (1);
    tipped (holdStack.add<Pill> (p, P::hold, "HOLD"),
            "HOLD: the root key sounds with no MIDI (drones, the mic in the standalone)");
    tipped (voice.addHeader<Chip> (p, P::wheel_target, "WHEEL"),
            "WHEEL: what the mod wheel moves (on top of the knob and the DIPS; PITCH: up to an octave)");
}
