// The PLAYER page: what every layer shares on top, then the CHORDS, EUCLID
// and REMOLINO layers, each with its ON key, its live view and its controls.

#include "padgen/Settings.h"
#include "padgen/Styles.h"
#include "processor/ChordSettings.h"
#include "ui/editor/PlayTexts.h"
#include "ui/editor/PlayerLayouts.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/Chip.h"
#include "ui/kit/Free.h"
#include "ui/kit/Pill.h"
#include "ui/kit/Stack.h"
#include "ui/views/ChordStrip.h"
#include "ui/views/RingsView.h"
#include "ui/views/VortexView.h"

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

namespace
{
// Hands back the same knob it was given, so the call can wrap an add<Knob> and the caller can
// still take the widget's address, as the mood and ring knobs do.
Knob& withText (Knob& knob, std::function<juce::String (float)> text)
{
    knob.textFromValue = std::move (text);
    return knob;
}

// A layer section's ON key: a pill at the right end of its header cell.
void addLayerOnKey (Section& section, VellBrisancaProcessor& processor, int param, const juce::String& tooltip)
{
    auto& cell = section.addHeader<Free>();
    cell.add<Pill> (processor, param, "ON").setTooltip (tooltip);
    // The pill is the one thing added to this cell, so owned.front() is that pill. In a cell 200
    // wide it sits at x 136 with width 64; a cell narrower than 64 gives it the whole width.
    cell.layout = [] (Free& free)
    {
        const int w = juce::jmin (free.getWidth(), 64);
        free.owned.front()->setBounds (free.getWidth() - w, 0, w, free.getHeight());
    };
    // sectionIsOn and the section's menu read the switch from here; while `power` is negative the
    // menu has no TURN OFF entry.
    section.power = param;
}

// Empty for an index outside the list of choices. `param` itself is not checked and must be a
// valid parameter index.
juce::String choiceName (int param, int index)
{
    const auto& choices = specs()[(size_t) param].choices;
    return juce::isPositiveAndBelow (index, choices.size()) ? choices[index] : juce::String();
}

// A chord style picked: its scale, voicing, size and moods, as the one undo
// step "STYLE".
void applyStyle (VellBrisancaProcessor& p, int picked)
{
    // The order matters: earlier edits are recorded before the STYLE transaction opens, and the
    // second call, after setValues, records the style's own changes inside it.
    p.recordParameterChanges();
    p.undoManager.beginNewTransaction ("STYLE");
    std::array<float, numParams> values {};
    // setValues takes the whole parameter set, so everything the style does not touch has to go
    // back with the value it has now.
    for (size_t i = 0; i < numParams; ++i)
        values[i] = p.rawValues[i]->load();

    auto settings = settingsFrom (values);
    const int style = juce::jlimit (0, (int) padgen::styles().size() - 1, picked);
    settings.style = style;
    // Both flags are cleared before the defaults are applied, because a picked style is meant to
    // bring its own scale and moods.
    settings.keepMood = false;
    settings.keepMode = false;
    padgen::applyStyleDefaults (settings);

    // Only these nine values are carried back. Anything else applyStyleDefaults may alter in
    // `settings` is dropped, so a further style default needs its own line here. The scale is
    // shared: EUCLID and REMOLINO use it too when CHORDS is off.
    values[P::player_scale] = (float) settings.mode;
    values[P::chord_style] = (float) style;
    values[P::chord_voicing] = (float) (int) settings.voicing;
    values[P::chord_size] = (float) settings.size;
    values[P::chord_bright] = (float) settings.bright;
    values[P::chord_tension] = (float) settings.tension;
    values[P::chord_mystery] = (float) settings.mystery;
    values[P::chord_melancholy] = (float) settings.melancholy;
    values[P::chord_borrow] = (float) settings.borrow;
    p.setValues (values, false);
    p.recordParameterChanges();

    // Clamped again because the name comes from the parameter's choices, a different list from
    // padgen::styles(). With no choices at all jmax keeps the upper limit at 0, and choiceName
    // then gives an empty text.
    const int styleIndex = juce::jlimit (0, juce::jmax (0, specs()[P::chord_style].choices.size() - 1), picked);
    if (p.onStatus != nullptr)
        p.onStatus ("CHORDS  |  " + choiceName (P::chord_style, styleIndex) + "  |  "
                    + choiceName (P::player_scale, (int) p.rawValues[P::player_scale]->load()));
}
} // namespace

// Each layer puts its widgets in one Free body, whose layout closure fetches cells from
// PlayerLayouts and sets the bounds. Knobs inside those bodies are pushed onto `knobs` by hand;
// the loop at the end adds those the sections report themselves.
void VellBrisancaEditor::buildPlayer()
{
    auto& p = processor;

    auto& player = playerPage.addSection ("PLAYER", 104);
    // The key stack spans two columns, and OCTAVE, GATE and HUMAN add one each: 2 + 3 = 5.
    player.minColumns = 5;
    auto& keyStack = player.add<Stack> (0);
    keyStack.getProperties().set ("span", 2);
    keyStack.add<Chip> (p, P::player_key, "KEY").setTooltip ("KEY: the home note of every layer");
    keyStack.add<Chip> (p, P::player_scale)
        .setTooltip ("SCALE: what EUCLID and REMOLINO play when CHORDS is off (CHORDS: its harmony)");
    player.add<Knob> (0, p, P::player_octave, "OCTAVE");
    withText (player.add<Knob> (0, p, P::player_gate, "GATE"), percentText);
    withText (player.add<Knob> (0, p, P::player_human, "HUMAN"), percentText);
    player.addHeader<Chip> (p, P::player_run, "RUN")
        .setTooltip ("RUN: ALWAYS plays on its own clock when the DAW is stopped (the standalone too); WITH PLAY only "
                     "while the DAW plays");

    // CHORDS
    auto& chords = playerPage.addSection ("CHORDS", 0);
    chords.minColumns = 1;
    addLayerOnKey (chords, p, P::chords_on,
                   "CHORDS: play the progression (the rings and the sparks follow its chords)");
    auto& chordsBody = chords.add<Free> (0);
    auto& strip = chordsBody.add<ChordStrip> (p);
    auto& style = chordsBody.add<Chip> (p, P::chord_style, "STYLE");
    style.setTooltip ("STYLE: how the chords move; each brings its own scale and mood (change them after)");
    style.onPick = [&p] (int picked) { applyStyle (p, picked); };
    auto& voicing = chordsBody.add<Chip> (p, P::chord_voicing);
    auto& size = chordsBody.add<Chip> (p, P::chord_size);
    auto& length = chordsBody.add<Chip> (p, P::chord_length);
    auto& count = chordsBody.add<Chip> (p, P::chord_count);
    auto& newChords = chordsBody.add<LearnableButton> ("NEW");
    newChords.getProperties().set ("style", "acid");
    // The offset keeps actions apart from parameter indices. A section RESET takes only targets
    // from 0 up to numParams, so it passes over this button as long as numParams stays below
    // 100000.
    newChords.getProperties().set ("midiTarget", 100000 + (int) VellBrisancaProcessor::MidiAction::newChords);
    newChords.setTooltip ("NEW: another progression with the same settings (undo brings the last one back)");
    newChords.onClick = [&p] { p.newChordIdea(); };
    // Kept for playerTick, which puts the current seed into the caption.
    newButton = &newChords;
    std::array<Knob*, 5> moods {};
    // The order is that of ChordsCells::knobs, since the layout pairs knob i with cell i.
    const std::pair<int, const char*> moodKnobs[] { { P::chord_bright, "BRIGHT" },
                                                    { P::chord_tension, "TENSION" },
                                                    { P::chord_mystery, "MYSTERY" },
                                                    { P::chord_melancholy, "SORROW" },
                                                    { P::chord_borrow, "BORROWED" } };
    for (size_t i = 0; i < 5; ++i)
    {
        moods[i] = &withText (chordsBody.add<Knob> (p, moodKnobs[i].first, moodKnobs[i].second), percentText);
        knobs.push_back (moods[i]);
    }
    auto& strum = chordsBody.add<Pill> (p, P::chord_strum, "STRUM");
    auto& bass = chordsBody.add<Pill> (p, P::chord_bass, "BASS");
    bass.setTooltip ("BASS: the roots underneath, an octave or two down");
    auto& melody = chordsBody.add<Pill> (p, P::chord_melody, "MELODY");
    melody.setTooltip ("MELODY: a line over the chords, from their notes");
    // Capturing a local reference by reference binds to the widget itself, so the closure stays
    // valid after buildPlayer returns. `moods` is a local array and has to be copied.
    chordsBody.layout = [&strip, &style, &voicing, &size, &length, &count, &newChords, moods, &strum, &bass,
                         &melody] (Free& body)
    {
        // In a body 300 wide, STYLE gets 138, VOICING 84 and SIZE the remaining 70 after two gaps
        // of 4. All rows fit from a height of 278; in a lower body the bottom rows shrink first,
        // down to nothing.
        const auto cells = chordsCells (body.getWidth(), body.getHeight());
        strip.setBounds (cells.strip);
        style.setBounds (cells.style);
        voicing.setBounds (cells.voicing);
        size.setBounds (cells.size);
        length.setBounds (cells.length);
        count.setBounds (cells.count);
        newChords.setBounds (cells.newButton);
        for (size_t i = 0; i < 5; ++i)
            moods[i]->setBounds (cells.knobs[i]);
        strum.setBounds (cells.pills[0]);
        bass.setBounds (cells.pills[1]);
        melody.setBounds (cells.pills[2]);
    };

    // EUCLID
    struct Ring
    {
        // Plain pointers to widgets the body holds, so a Ring can be copied into the closures
        // below.
        Knob *steps, *pulses, *rotate, *note;
        Chip* rate;
        Pill* on;
    };
    auto& euclid = playerPage.addSection ("EUCLID", 0);
    euclid.minColumns = 1;
    addLayerOnKey (euclid, p, P::euclid_on,
                   "EUCLID: play the rings (their NOTE is a step of the scale, or of the chord when CHORDS plays)");
    auto& euclidBody = euclid.add<Free> (0);
    auto& rings = euclidBody.add<RingsView> (p);
    rings.setTooltip ("Click a ring to choose it; drag round it to ROTATE; the wheel (or up / down on its line) for "
                      "PULSES; double-click: on / off");
    std::array<Ring, 4> ringControls {};
    for (int r = 0; r < 4; ++r)
    {
        // Each ring has six consecutive parameters: on, STEPS, PULSES, ROTATE, NOTE, RATE. Ring C
        // (r = 2) starts at euc1_on + 12 and has its NOTE at + 16. Reordering them in the
        // parameter list would bind these controls to the wrong values.
        const int b = P::euc1_on + 6 * r;
        const juce::String letter = juce::String::charToString ((juce::juce_wchar) ('A' + r));
        auto& ring = ringControls[(size_t) r];
        ring.steps = &euclidBody.add<Knob> (p, b + 1, "STEPS");
        ring.pulses = &euclidBody.add<Knob> (p, b + 2, "PULSES");
        ring.rotate = &euclidBody.add<Knob> (p, b + 3, "ROTATE");
        ring.note = &withText (euclidBody.add<Knob> (p, b + 4, "NOTE"), signedStepText);
        ring.rate = &euclidBody.add<Chip> (p, b + 5, "RATE");
        ring.on = &euclidBody.add<Pill> (p, b, letter);
        ring.on->setTooltip ("RING " + letter + " on / off");
        for (auto* knob : { ring.steps, ring.pulses, ring.rotate, ring.note })
            knobs.push_back (knob);
    }
    auto& chance = withText (euclidBody.add<Knob> (p, P::euclid_chance, "CHANCE"), percentText);
    knobs.push_back (&chance);
    // The four rings' knobs and RATE chips lie on the same cells, so just the chosen ring's may be
    // visible. The on / off pills have a cell each and are left out.
    rings.onRingChosen = [ringControls] (int chosen)
    {
        for (int r = 0; r < 4; ++r)
        {
            const auto& ring = ringControls[(size_t) r];
            // The element type is spelt out because Knob* and Chip* in one braced list have no
            // common type to deduce.
            for (juce::Component* c : std::initializer_list<juce::Component*> { ring.steps, ring.pulses, ring.rotate,
                                                                                 ring.note, ring.rate })
                c->setVisible (r == chosen);
        }
    };
    // Called once by hand so that the page starts with ring A's controls alone, instead of four
    // sets on top of each other.
    rings.onRingChosen (0);
    euclidBody.layout = [&rings, ringControls, &chance] (Free& body)
    {
        // In a body 300 wide the ring knobs take 60 each from x 0 and CHANCE stands at 240. The
        // pills share the left 165, in cells of 41, and RATE runs from 171 to the right edge.
        const auto cells = euclidCells (body.getWidth(), body.getHeight());
        rings.setBounds (cells.rings);
        for (size_t r = 0; r < 4; ++r)
        {
            const auto& ring = ringControls[r];
            ring.steps->setBounds (cells.ringKnobs[0]);
            ring.pulses->setBounds (cells.ringKnobs[1]);
            ring.rotate->setBounds (cells.ringKnobs[2]);
            ring.note->setBounds (cells.ringKnobs[3]);
            ring.rate->setBounds (cells.rate);
            ring.on->setBounds (cells.pills[r]);
        }
        chance.setBounds (cells.chance);
    };

    // REMOLINO
    auto& remolino = playerPage.addSection ("REMOLINO", 0);
    remolino.minColumns = 1;
    addLayerOnKey (remolino, p, P::remolino_on,
                   "REMOLINO: sparks whirl round the vortex; one crossing a ledge plays (the inner ones higher)");
    auto& remolinoBody = remolino.add<Free> (0);
    auto& vortex = remolinoBody.add<VortexView> (p);
    // Listed in the order of RemolinoCells::knobs, which the layout matches by index.
    std::array<Knob*, 5> sparks { &remolinoBody.add<Knob> (p, P::rem_sparks, "SPARKS"),
                                  &withText (remolinoBody.add<Knob> (p, P::rem_spin, "SPIN"), spinText),
                                  &remolinoBody.add<Knob> (p, P::rem_gates, "LEDGES"),
                                  &withText (remolinoBody.add<Knob> (p, P::rem_wild, "WILD"), percentText),
                                  &remolinoBody.add<Knob> (p, P::rem_range, "RANGE") };
    remolinoBody.layout = [&vortex, sparks] (Free& body)
    {
        // The vortex takes 210, the gap 4 and the knobs 84, so a body lower than 298 cuts into the
        // knobs first.
        const auto cells = remolinoCells (body.getWidth(), body.getHeight());
        vortex.setBounds (cells.vortex);
        for (size_t i = 0; i < 5; ++i)
            sparks[i]->setBounds (cells.knobs[i]);
    };
    for (auto* knob : sparks)
        knobs.push_back (knob);

    // Compares before it writes, so a run that finds nothing changed causes no repaint and no new
    // button text.
    playerTick = [this]
    {
        // Must stay in the order of playerPage.layerTabs, as tab i shows the state of layerOn[i].
        const int layerOn[] { P::chords_on, P::euclid_on, P::remolino_on };
        for (size_t i = 0; i < 3; ++i)
        {
            auto& tab = playerPage.layerTabs[i];
            const bool lit = processor.rawValues[(size_t) layerOn[i]]->load() >= 0.5f;
            // A tab without "led" would light its lamp for being the one shown.
            const auto* led = tab.getProperties().getVarPointer ("led");
            // A missing property counts as a change, so the first run also writes it for a layer
            // that is off.
            if (led == nullptr || (bool) *led != lit)
            {
                tab.getProperties().set ("led", lit);
                tab.repaint();
            }
        }
        if (newButton != nullptr)
        {
            // The seed is held as a float and shown as a whole number: 7.0 gives "NEW   #7".
            const auto text = "NEW   #" + juce::String ((int) processor.rawValues[P::chord_seed]->load());
            if (text != newButton->getButtonText())
                newButton->setButtonText (text);
        }
    };

    // Comes last because it can only collect from sections that have already been added.
    for (const auto& entry : playerPage.sections)
        for (auto* knob : entry.first->knobs())
            knobs.push_back (knob);
}
