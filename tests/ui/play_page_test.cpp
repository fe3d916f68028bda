// The PLAY page: its sections and cells, tooltips, value texts, the WARP
// note and the dimming of SAMPLE under LIGHT.

#include "tests/EditorTestKit.h"
#include "tests/PageTestKit.h"
#include "tests/ViewTestKit.h"
#include "ui/editor/PlayTexts.h"
#include "ui/kit/Chip.h"
#include "ui/kit/Pill.h"
#include "ui/kit/Stack.h"
#include "ui/views/EnvelopeView.h"

#include <gtest/gtest.h>

#include <map>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// A knob is asked first because its tooltip sits on the slider inside it. Other controls answer as
// tooltip clients, and a component that is neither gives an empty text.
juce::String tooltipOf (juce::Component* c)
{
    if (auto* knob = dynamic_cast<ui::Knob*> (c))
        return knob->slider.getTooltip();
    if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
        return client->getTooltip();
    return {};
}

// Every control of a section with a MIDI target, nested ones included.
void collect (juce::Component* c, std::vector<juce::Component*>& out)
{
    // Target 0 is a real parameter, so only the default of -1, for a component without the
    // property, is left out.
    if ((int) c->getProperties().getWithDefault ("midiTarget", -1) >= 0)
        out.push_back (c);
    // Only stacks are opened up, and recursively, so a stack within a stack would be searched too.
    if (auto* stack = dynamic_cast<ui::Stack*> (c))
        for (const auto& item : stack->owned)
            collect (item.get(), out);
}
} // namespace

TEST (PlayPage, SectionsAndCellsAsTheTableSays)
{
    EditorRig rig;
    auto& page = rig.editor->pages[0];
    // A section as text: its cells row by row in the words of describe(), and an empty header
    // where the section has none.
    struct SectionRow
    {
        const char* title;
        int height, minColumns;
        const char* header;
        std::vector<std::vector<const char*>> rows;
    };
    // Square brackets hold the controls stacked in one cell, and the x factors add up to the
    // section's columns: SAMPLE's five cells make 2 + 1 + 1 + 1 + 2 = 7, its minColumns, and
    // ENVELOPE's first row makes 4.
    const SectionRow table[] {
        { "SAMPLE", 108, 7, "chip 162 READ",
          { { "[chip 163, pill 167 REVERSE] x2", "[pill 164 LOOP, pill 168 WARP]", "knob 165", "knob 166",
              "[chip 169, chip 170, note] x2" } } },
        { "ENVELOPE", 172, 4, "", { { "envelope x4" }, { "knob 14", "knob 160", "knob 161", "knob 15" } } },
        { "VOICE", 176, 5, "chip 156 WHEEL",
          { { "knob 16", "knob 18", "knob 93", "knob 0", "knob 159" }, { "knob 158", "[chip 157, chip 155]", "[pill 17 HOLD]" } } },
    };
    // Has to stop the test if it fails, as the loop indexes the page's sections and the table
    // together.
    ASSERT_EQ (page.sections.size(), 3u);
    for (size_t s = 0; s < 3; ++s)
    {
        const auto& [section, height] = page.sections[s];
        const auto& row = table[s];
        SCOPED_TRACE (row.title);
        EXPECT_EQ (section->title, row.title);
        // Sections are numbered from 1 on the page but from 0 in the list.
        EXPECT_EQ (section->number, (int) s + 1);
        EXPECT_EQ (height, row.height);
        EXPECT_EQ (section->minColumns, row.minColumns);
        EXPECT_EQ (section->power, -1);
        EXPECT_EQ (section->headers.size(), juce::String (row.header).isEmpty() ? 0u : 1u);
        // ENVELOPE has no header control, so there is nothing to describe; the line above has
        // already checked the number of headers.
        if (section->header != nullptr)
        {
            EXPECT_EQ (describe (section->header), row.header);
        }
        ASSERT_EQ (section->rows.size(), row.rows.size());
        for (size_t r = 0; r < row.rows.size(); ++r)
        {
            juce::StringArray cells;
            for (auto* cell : section->rows[r])
                cells.add (describe (cell));
            juce::StringArray expected;
            for (const auto* cell : row.rows[r])
                expected.add (cell);
            // Comparing whole lists checks the number of cells, their order and their text at
            // once.
            EXPECT_EQ (cells, expected);
        }
    }

    // The editor's knob list starts with every knob of the page, section by section.
    std::vector<int> walked;
    // SAMPLE has 2 knobs, ENVELOPE 4 and VOICE 6, which makes 12. Later pages may add theirs
    // behind these.
    ASSERT_GE (rig.editor->knobs.size(), 12u);
    for (size_t i = 0; i < 12; ++i)
        walked.push_back (rig.editor->knobs[i]->param);
    EXPECT_EQ (walked, (std::vector<int> { 165, 166, 14, 160, 161, 15, 16, 18, 93, 0, 159, 158 }));
}

TEST (PlayPage, TooltipsWordForWord)
{
    EditorRig rig;
    // Only the controls whose tooltip says more than their name are listed; the rest are expected
    // to show the name from specs().
    const std::map<int, juce::String> tips {
        { P::play_mode, "PLAY: CLASSIC plays while the key is down (LOOP keeps it going); ONE SHOT plays START .. END "
                        "whatever the key does. GRAIN OFF: the sample itself; DEPTH OFF: each note's grains walk it the same way" },
        { P::reverse, "REVERSE: from END back to START (GRAIN OFF)" },
        { P::loop_on, "LOOP: CLASSIC keeps playing from LOOP START to END while the key is down" },
        { P::warp_on, "WARP: the sound in time with the DAW (its tempo from its name, \"120bpm\", or its length in bars); "
                      "the key sets only the pitch. GRAIN OFF plays it; DEPTH OFF walks at its speed" },
        { P::loop_start, "LOOP FROM: where the loop starts again, in START .. END" },
        { P::loop_fade, "LOOP FADE: the crossfade where the loop joins (no click)" },
        { P::warp_mode, "WARP MODE: BEATS keeps every hit a crisp hit (drums, loops), TONES stretches smoothly (pads, "
                        "voices), AUTO picks by how many hits the sound has" },
        { P::warp_bars, "WARP BARS: how long the sound is (AUTO: from its name, or whole bars guessed from its length)" },
        { P::read, "READ: how a note reads the sound. LIGHT: grains at the shared light (GRAIN page: DEPTH, GRAIN), "
                   "BRISANCA's own way. PASS: grains, each note its own pass from START (or its CHOP slice), as PLAY / "
                   "LOOP / WARP say. SAMPLE: the sample itself, as a sampler plays it" },
        { P::voice_mode, "POLY: every key a voice; MONO: one at a time, each key starts it again; LEGATO: one voice, keys "
                         "retune it (GLIDE carries it); let go: back to a key still held" },
        { P::bend_range, "BEND: the pitch wheel's range, in semitones" },
        { P::hold, "HOLD: the root key sounds with no MIDI (drones, the mic in the standalone)" },
        { P::wheel_target, "WHEEL: what the mod wheel moves (on top of the knob and the DIPS; PITCH: up to an octave)" },
    };
    int checked = 0;
    for (const auto& [section, height] : rig.editor->pages[0].sections)
    {
        // Header controls and cells are gathered alike, so a tooltip is checked wherever its
        // control sits. The envelope view and the warp note have no MIDI target and stay out.
        std::vector<juce::Component*> controls;
        for (auto* header : section->headers)
            collect (header, controls);
        for (const auto& row : section->rows)
            for (auto* cell : row)
                collect (cell, controls);
        for (auto* control : controls)
        {
            const int target = control->getProperties()["midiTarget"];
            const auto it = tips.find (target);
            const auto expected = it != tips.end() ? it->second : specs()[(size_t) target].name;
            EXPECT_EQ (tooltipOf (control), expected) << target;
            ++checked;
        }
    }
    // SAMPLE has 9 controls with its header, ENVELOPE 4 and VOICE 10. A control that lost its MIDI
    // target would be skipped silently above, and only this count would tell.
    EXPECT_EQ (checked, 23);
}

TEST (PlayPage, ValueTexts)
{
    // The value is a fraction of one. 0.95f is stored slightly below 0.95 and still has to read 95
    // %, not 94 %.
    const std::pair<float, const char*> percents[] { { 0.05f, "5 %" }, { 1.0f, "100 %" }, { 0.95f, "95 %" }, { 0.0f, "0 %" } };
    for (const auto& [value, text] : percents)
        EXPECT_EQ (ui::percentText (value), text) << value;

    // Seconds in, milliseconds out. Anything under 1 ms reads OFF: 0.0009 s is not rounded up to 1
    // ms, while 0.001 s is already a time.
    const std::pair<float, const char*> glides[] {
        { 0.0f, "OFF" }, { 0.0009f, "OFF" }, { 0.001f, "1 ms" }, { 0.25f, "250 ms" }, { 2.0f, "2000 ms" },
    };
    for (const auto& [value, text] : glides)
        EXPECT_EQ (ui::glideText (value), text) << value;

    EditorRig rig;
    auto& voice = *rig.editor->pages[0].sections[2].first;
    // Knobs come in row order, 16, 18, 93, 0, so index 3 is the root key. The check below stops
    // the test if the row is ever rearranged.
    auto* rootKnob = voice.knobs()[3];
    ASSERT_EQ (rootKnob->param, P::root_key);
    ASSERT_TRUE (rootKnob->textFromValue != nullptr);
    EXPECT_EQ (rootKnob->textFromValue (61.0f), "C#4"); // the one note-name function: 60 is C4
}

TEST (PlayPage, WarpNoteTexts)
{
    // The first number is the length in beats found by the analysis; 0 means it found none, and
    // the note then stays empty.
    const WarpInfo sixBeats { 6.0, false, {} };
    const WarpInfo none { 0.0, false, {} };
    // `bars` is the raw value of the WARP BARS parameter, a position in its list of choices and
    // not a number of bars.
    struct Case
    {
        float bars;
        const WarpInfo* analysis;
        double seconds;
        const char* text;
    };
    // Choices 1, 2, 3, 4 mean 1, 2, 4, 8 beats, doubling up to 128 at choice 8. So choice 3 over 2
    // s is 4 beats, 1 bar at 120 BPM, and 8.4 rounds to 8: 128 beats in 64 s, 32 bars at 120. A
    // value of 12 gives the same as 8. Choice 0 is AUTO and takes the analysis: 6 beats in 3 s are
    // 1.5 bars at 120. No length means no text.
    const Case cases[] {
        { 3.0f, nullptr, 2.0, "1 BAR  120 BPM" }, { 2.0f, nullptr, 2.0, "2 BEATS  60 BPM" },
        { 1.0f, nullptr, 2.0, "1 BEATS  30 BPM" }, { 4.0f, nullptr, 2.0, "2 BARS  240 BPM" },
        { 0.0f, &sixBeats, 3.0, "1.5 BARS  120 BPM" }, { 0.0f, nullptr, 3.0, "" }, { 0.0f, &none, 3.0, "" },
        { 3.0f, nullptr, 0.0, "" }, { 8.4f, nullptr, 64.0, "32 BARS  120 BPM" }, { 12.0f, nullptr, 64.0, "32 BARS  120 BPM" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::warpNoteText (ui::warpBeats (c.bars, c.analysis), c.seconds), c.text) << c.bars << " " << c.seconds;
}

TEST (PlayPage, WarpNoteDrawsOnlyWithWarpOnAndASound)
{
    EditorRig rig;
    auto& p = rig.processor;
    auto& sample = *rig.editor->pages[0].sections[0].first;
    // The fifth cell of SAMPLE's only row, the stack of two chips and the note; the note is the
    // third thing it owns.
    auto* warpStack = dynamic_cast<ui::Stack*> (sample.rows[0][4]);
    ASSERT_NE (warpStack, nullptr);
    auto& note = *warpStack->owned[2];
    // Sized by hand so that a blank picture means nothing was drawn and not that there was no room
    // for it.
    note.setSize (140, 24);

    // A fixed length of one bar needs no analysis, so the missing sound is the only reason left
    // for an empty note.
    setPlain (p, P::warp_bars, 3.0f);
    setPlain (p, P::warp_on, 1.0f);
    EXPECT_TRUE (blank (drawn (note))) << "no sound";

    auto sound = std::make_shared<RootSample>();
    // 88200 samples at 44100 Hz last 2 s, which gives the note a tempo of 120 BPM. Only length and
    // rate matter here, so silence will do.
    sound->samples.assign (88200, 0.0f);
    sound->sampleRate = 44100.0;
    p.root = sound;
    EXPECT_FALSE (blank (drawn (note)));
    EXPECT_GT (count (drawn (note), palette().accent, {}, 4), 0) << "in the accent colour";

    setPlain (p, P::warp_on, 0.0f);
    EXPECT_TRUE (blank (drawn (note))) << "WARP off";

    setPlain (p, P::warp_on, 1.0f);
    // AUTO has no length of its own, so the note empties again although WARP is on and the sound
    // is there, until an analysis brings one.
    setPlain (p, P::warp_bars, 0.0f);
    EXPECT_TRUE (blank (drawn (note))) << "AUTO without an analysis";
    p.warpInfo = std::make_unique<const WarpInfo> (WarpInfo { 4.0, false, {} });
    EXPECT_FALSE (blank (drawn (note)));
}

TEST (PlayPage, SampleDimsUnderLightAndWakesWithinOneTick)
{
    EditorRig rig;
    auto& p = rig.processor;
    auto& sample = *rig.editor->pages[0].sections[0].first;
    // 108 is the section's height on the page, and the pixel compared below, (200, 100), has to
    // lie inside this size.
    sample.setSize (372, 108);

    setPlain (p, P::read, (float) ReadMode::light);
    // active() follows the parameter at once, before any timer tick; what the tick updates is the
    // editor's lastReadMode.
    EXPECT_FALSE (sample.active());
    rig.editor->timerCallback();
    EXPECT_EQ (rig.editor->lastReadMode, ReadMode::light);
    const auto dimmed = drawn (sample);

    setPlain (p, P::read, (float) ReadMode::pass);
    EXPECT_TRUE (sample.active());
    // A single tick has to notice the change of mode, with nothing else prompting the editor.
    rig.editor->timerCallback();
    EXPECT_EQ (rig.editor->lastReadMode, ReadMode::pass);
    const auto live = drawn (sample);
    EXPECT_NE (dimmed.getPixelAt (200, 100), live.getPixelAt (200, 100));
    // The third mode: SAMPLE is inactive under LIGHT only.
    setPlain (p, P::read, (float) ReadMode::sample);
    EXPECT_TRUE (sample.active());
}
