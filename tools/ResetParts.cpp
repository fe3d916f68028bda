/*
 * Puts chosen groups of parameters back to their defaults as one undo step. A constant table maps
 * each part name to its rows, and applyReset looks up the given names in it, writes the defaults
 * into a copy of the standing values and hands that copy to the processor in one go. Parts with an
 * empty row list act through the clear calls that follow. The table leans on the order of the
 * parameter numbers, since many entries are given as first and last row.
 */
#include "tools/ResetParts.h"

#include "processor/VellBrisancaProcessor.h"
#include "tools/UndoStepNames.h"

namespace vell::brisanca
{
namespace
{
    // Both ends are included. A parameter inserted between them is reset along with its neighbours
    // without a change to the table; one added outside has to be listed by hand.
    std::vector<int> span (int first, int last)
    {
        std::vector<int> rows;
        for (int p = first; p <= last; ++p)
            rows.push_back (p);
        return rows;
    }

    std::vector<int> dipRows()
    {
        // The DIP rows come in two blocks, with DIPs 17 and 18 numbered apart from the first
        // sixteen, so one span would not do.
        auto rows = span (P::ramp_shape, P::dip16_depth);
        for (int p : span (P::dip17_on, P::dip18_depth))
            rows.push_back (p);
        return rows;
    }

    // For parts whose on switch lies outside their main block, such as FX and VOCODER. rows is
    // taken by value, so the caller's list is not changed.
    std::vector<int> withRows (std::vector<int> rows, std::initializer_list<int> more)
    {
        rows.insert (rows.end(), more);
        return rows;
    }

    std::vector<ResetPart> buildResetParts()
    {
        const juce::String sound ("THE SOUND"), samples ("THE SAMPLES"), effects ("EFFECTS"), player ("THE PLAYER");
        return {
            { "PLAY", sound, "PLAY: READ, CLASSIC / ONE SHOT, LOOP (start, fade), REVERSE, WARP",
              { P::read, P::play_mode, P::loop_on, P::loop_start, P::loop_fade, P::reverse, P::warp_on, P::warp_mode,
                P::warp_bars } },
            { "DEPTH", sound, "DEPTH: POSITION, SCAN, SPRAY, FREEZE, CHOP",
              { P::position, P::scan, P::spray, P::freeze, P::chop_mode, P::chop_slices, P::chop_move } },
            { "GRAIN", sound, "GRAIN: size, density, pitch, scatter, interval, loose, spread, reverse, shape",
              span (P::grain_size, P::grain_shape) },
            { "VOICE", sound, "VOICE: ADSR, DRIFT, ROOT KEY, TUNE, LEVEL, VELOCITY, HOLD, MODE, GLIDE, BEND, WHEEL",
              { P::attack, P::decay, P::sustain, P::release, P::drift, P::root_key, P::level, P::velocity, P::hold,
                P::tune, P::voice_mode, P::glide, P::bend_range, P::wheel_target } },
            { "START / END", sound, "START / END: the whole sound again (and ZOOM out)", { P::start, P::end } },
            { "DIPS", sound, "DIPS: every switch off, the wind still", dipRows() },
            { "SHORE", sound, "SHORE: CURRENT off, the cursor back in the middle", { P::current, P::shore_x, P::shore_y } },
            { "SAMPLES", samples,
              "SAMPLES: no sound in the wall, AMALGAMA empty, the TAKE bar empty (your files on disk stay)", {} },
            { "AMALGAMA", samples,
              "AMALGAMA: B .. H emptied, the point back on A, MODE / OVER TIME / ALIGN as they start (the sound in the "
              "wall stays)",
              {} },
            { "FX", effects, "FX 1 / FX 2: empty, switched on", withRows (span (P::fx1_type, P::fx2_mix), { P::fx1_on, P::fx2_on }) },
            { "ECHO", effects, "ECHO: off, TAPE, its time, feedback, tone, wow",
              { P::echo_type, P::echo_mix, P::echo_div, P::echo_feedback, P::echo_tone, P::echo_wow, P::echo_on } },
            { "SPACE", effects, "SPACE: HALL, mix, size, decay, damp",
              { P::space_type, P::space_mix, P::space_size, P::space_decay, P::space_damp, P::space_on } },
            { "MASTER", effects, "MASTER: GLUE, TAPE, TILT, VOLUME",
              { P::master_glue, P::master_tape, P::master_tilt, P::master_volume } },
            { "VOCODER", effects, "VOCODER: off, and every setting of it", withRows (span (P::voc_mix, P::voc_detune), { P::voc_on }) },
            { "INPUT", effects, "INPUT: gain, channels, TAKE LENGTH and SYNC",
              { P::input_gain, P::capture_length, P::input_channels, P::take_sync, P::take_bars } },
            { "PLAYER", player, "PLAYER: KEY, SCALE, OCTAVE, GATE, HUMAN, RUN", span (P::player_key, P::player_run) },
            { "CHORDS", player, "CHORDS: off, style, voicing, the idea, the mood", span (P::chords_on, P::chord_melody) },
            { "EUCLID", player, "EUCLID: off, the four rings as they start", span (P::euclid_on, P::euc4_rate) },
            { "REMOLINO", player, "REMOLINO: off, sparks, spin, ledges, wild, range", span (P::remolino_on, P::rem_range) },
        };
    }
} // namespace

const std::vector<ResetPart>& getResetParts()
{
    // Built on the first call and shared from then on, so references to its entries stay valid.
    static const std::vector<ResetPart> parts = buildResetParts();
    return parts;
}

void applyReset (VellBrisancaProcessor& processor, const juce::StringArray& names)
{
    const auto joined = names.joinIntoString (", ");
    processor.changeWhole (undoStepName ("RESET  " + joined), [&]
    {
        // Starts from the standing values so that the rows of parts not named go back in
        // unchanged. Names that match no entry have no effect on the values.
        auto values = processor.standingValues();
        for (const auto& part : getResetParts())
            if (names.contains (part.name))
                for (int p : part.params)
                    values[(size_t) p] = specs()[(size_t) p].defaultValue;
        processor.setValues (values, false);

        // SAMPLES takes precedence: with both names chosen only clearSounds runs, as that part
        // covers AMALGAMA too.
        if (names.contains ("SAMPLES"))
            processor.clearSounds();
        else if (names.contains ("AMALGAMA"))
            processor.clearMorph();

        // Compares counts only, so names is expected to hold each part once. A partial reset
        // leaves the preset name and program alone.
        if (names.size() >= (int) getResetParts().size())
        {
            processor.presetName = "INIT";
            processor.currentProgram = 0;
        }
    });

    // The handler is optional; without one the reset still happens, just without a status line. It
    // is called after the change is complete.
    if (processor.onStatus)
        processor.onStatus ("RESET  |  " + joined + "   (EVERYTHING ELSE STAYS; UNDO TAKES IT BACK)");
}
} // namespace vell::brisanca
