/*
 * Rolls new parameter values for the parts of a sound that a caller names. A constant table ties
 * each part name to the parameter rows it may change. randomizeParts lets randomizeSound invent a
 * full set of values, then walks the table and moves only the rows of the named parts toward that
 * invention. The DIPs are rolled last, by randomizeDips, because the sign of their depths depends
 * on where the other parameters have ended up. Apart from the table, nothing is kept between
 * calls; chance comes from the caller's generator.
 */
#include "tools/RandomParts.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
    // Grain pitches in semitones: half the picks keep the pitch.
    constexpr float pitches[] { 0.0f, 0.0f, 0.0f, -12.0f, 12.0f, -5.0f, 7.0f, -24.0f };
    // The insert-effect types a rolled FX slot may take.
    constexpr int colours[] { 1, 2, 3, 4, 5, 6, 7, 9, 11, 14 };
    // Wind shapes: RANDOM and DRIFT come up twice as often.
    constexpr int shapes[] { 1, 2, 3, 4, 5, 5, 6, 6 };

    // Zero-based, so this is DIP 12 in the one-based numbers that dipSwitchRow takes.
    // randomizeDips steps over it, which leaves 17 DIPs to draw from.
    constexpr int levelDip = 11;

    // The order of the entries is the order in which randomizeParts walks them and so the order of
    // the names in the description. Names are matched exactly, and "DIPS" and "AMALGAMA" are also
    // compared as literals in the rolling code, so a rename must be made there too.
    std::vector<RandomPart> buildParts()
    {
        // One shared chance row, then five rows per ring. The rings lie 6 rows apart and k starts
        // at 1, so the row euc1_on + 6 * ring itself is left out and a roll does not touch it.
        // Ring 2, for example, gives euc1_on + 13 to euc1_on + 17.
        std::vector<int> euclid { P::euclid_chance };
        for (int ring = 0; ring < 4; ++ring)
            for (int k = 1; k <= 5; ++k)
                euclid.push_back (P::euc1_on + 6 * ring + k);

        // Takes every row from chord_style to chord_melody, so it relies on their numbering. A row
        // added between them joins CHORDS by itself, but stays unmoved until randomizeSound draws
        // it, because its target is then its own old value.
        std::vector<int> chords;
        for (int p = P::chord_style; p <= P::chord_melody; ++p)
            chords.push_back (p);

        return {
            { "PLAY", "PLAY: READ, CLASSIC / ONE SHOT, LOOP (start, fade), REVERSE, WARP's mode (never WARP on / off, or its bars)",
              { P::read, P::play_mode, P::loop_on, P::loop_start, P::loop_fade, P::reverse, P::warp_mode } },
            { "DEPTH", "DEPTH: where the light reads the wall (POSITION, SCAN, SPRAY, FREEZE)",
              { P::position, P::scan, P::spray, P::freeze } },
            { "START / END", "START / END: a new part of the sound to read from", { P::start, P::end } },
            { "CHOP", "CHOP: how every note lands in the sound (OFF, STEP, RANDOM, KEYS), the slices, the move",
              { P::chop_mode, P::chop_slices, P::chop_move } },
            { "GRAIN", "GRAIN: size, density, pitch, scatter, loose, spread, reverse, shape",
              { P::grain_size, P::grain_density, P::grain_pitch, P::grain_scatter, P::grain_interval, P::grain_loose,
                P::grain_spread, P::grain_reverse, P::grain_shape } },
            { "VOICE", "VOICE: ADSR, DRIFT, VELOCITY (never the root key or the level)",
              { P::attack, P::decay, P::sustain, P::release, P::drift, P::velocity } },
            { "KEYS", "KEYS: POLY / MONO / LEGATO, GLIDE, a little TUNE, the BEND range, what the WHEEL moves",
              { P::voice_mode, P::glide, P::tune, P::bend_range, P::wheel_target } },
            { "DIPS", "DIPS: 2 to 5 DIPs, depths, a wind shape and rate", {} },
            { "SHORE", "SHORE: where the CURRENT stands on the sonic map", { P::shore_x, P::shore_y } },
            { "FX", "FX 1 / FX 2: the effect and its knobs",
              { P::fx1_type, P::fx1_a, P::fx1_b, P::fx1_mix, P::fx2_type, P::fx2_a, P::fx2_b, P::fx2_mix } },
            { "ECHO", "ECHO: type, mix, time, feedback, tone, wow",
              { P::echo_type, P::echo_mix, P::echo_div, P::echo_feedback, P::echo_tone, P::echo_wow } },
            { "SPACE", "SPACE: type, mix, size, decay, damp",
              { P::space_type, P::space_mix, P::space_size, P::space_decay, P::space_damp } },
            { "TONE", "TONE: GLUE, TAPE and TILT on the master (never the volume)",
              { P::master_glue, P::master_tape, P::master_tilt } },
            { "VOCODER",
              "VOCODER: how much, who speaks, through what, the bands, formant, timing, sibilance, emphasis, detune",
              { P::voc_mix, P::voc_modulator, P::voc_carrier, P::voc_bands, P::voc_formant, P::voc_attack,
                P::voc_release, P::voc_sibilance, P::voc_emphasis, P::voc_detune } },
            { "AMALGAMA",
              "AMALGAMA: the point, MODE, OVER TIME and ALIGN (needs a second sound; the hybrid is laid down)", {} },
            { "PLAYER", "PLAYER: the KEY, the SCALE, OCTAVE, GATE, HUMAN",
              { P::player_key, P::player_scale, P::player_octave, P::player_gate, P::player_human } },
            { "CHORDS", "CHORDS: style, voicing, size, length, a new idea, the mood, STRUM / BASS / MELODY",
              std::move (chords) },
            { "EUCLID", "EUCLID: every ring's steps, pulses, rotation, note and rate; the chance", std::move (euclid) },
            { "REMOLINO", "REMOLINO: sparks, spin, ledges, wild, range",
              { P::rem_sparks, P::rem_spin, P::rem_gates, P::rem_wild, P::rem_range } },
        };
    }

    // Indices drawn below this count run from 0 to the last choice, so a list that grows is
    // covered without a change to the roll.
    int choiceCount (int index) { return specs()[(size_t) index].choices.size(); }

    // A value's normalised position, the value first held inside its range.
    float positionOf (int index, float value)
    {
        const auto& range = getRange (index);
        return range.convertTo0to1 (juce::jlimit (range.start, range.end, value));
    }
} // namespace

const std::vector<RandomPart>& getRandomParts()
{
    // The first call builds the table; C++ makes other threads that arrive meanwhile wait for it.
    // The returned reference stays valid until the program ends.
    static const std::vector<RandomPart> parts = buildParts();
    return parts;
}

// v is a copy, so a parameter that is not assigned here keeps the caller's value. All draws come
// from one generator and some happen only on certain branches, so adding or moving a draw changes
// everything a given seed yields after it.
ParamValues randomizeSound (ParamValues v, juce::Random& rng)
{
    // u gives 0 up to, but not including, 1; n gives a whole number from 0 to k - 1. from takes a
    // position from 0 to 1, so a skew in the parameter's range applies. squared favours low
    // values: 0.5 becomes 0.25, so half the rolls of 0.8 * squared (u()) stay at or below 0.2.
    auto u = [&rng] { return rng.nextFloat(); };
    auto n = [&rng] (int k) { return (float) rng.nextInt (k); };
    auto from = [] (int index, float position) { return getRange (index).convertFrom0to1 (position); };
    auto squared = [] (float x) { return x * x; };

    v[P::position] = u();
    // A quarter of the rolls get exactly 0. The others reach up to 0.6, leaning to small values,
    // with a coin toss for the sign.
    if (u() < 0.25f)
        v[P::scan] = 0.0f;
    else
    {
        const float scan = 0.6f * squared (u());
        v[P::scan] = rng.nextBool() ? scan : -scan;
    }
    v[P::spray] = 0.7f * squared (u());
    v[P::freeze] = u() < 0.12f ? 1.0f : 0.0f;

    // Size and density are drawn as a pair so that long grains come with a low density: sizes of 8
    // to 60 go with 30 to 110, 60 to 260 with 8 to 40, and 250 to 900 with 2 to 12. Independent
    // draws could combine 900 with 110.
    switch (rng.nextInt (3))
    {
        case 0:
            v[P::grain_size] = 8.0f + 52.0f * u();
            v[P::grain_density] = 30.0f + 80.0f * u();
            break;
        case 1:
            v[P::grain_size] = 60.0f + 200.0f * u();
            v[P::grain_density] = 8.0f + 32.0f * u();
            break;
        default:
            v[P::grain_size] = 250.0f + 650.0f * u();
            v[P::grain_density] = 2.0f + 10.0f * u();
            break;
    }
    // The bound must match the length of the table. Three of its eight entries are 0; the other
    // five shift the pitch.
    v[P::grain_pitch] = pitches[rng.nextInt (8)];
    v[P::grain_scatter] = rng.nextInt (3) == 0 ? 400.0f * squared (u()) : 800.0f * u();
    v[P::grain_interval] = n (3);
    v[P::grain_loose] = 0.8f * squared (u());
    v[P::grain_spread] = 0.2f + 0.8f * u();
    v[P::grain_reverse] = u() < 0.4f ? squared (u()) : 0.0f;
    v[P::grain_shape] = n (3);

    v[P::attack] = from (P::attack, 0.6f * squared (u()));
    v[P::release] = from (P::release, 0.15f + 0.65f * u());
    v[P::drift] = 0.8f * squared (u());

    v[P::echo_mix] = u() < 0.5f ? 0.1f + 0.35f * u() : 0.0f;
    v[P::echo_div] = n (choiceCount (P::echo_div));
    v[P::echo_feedback] = 0.2f + 0.55f * u();
    v[P::echo_tone] = 0.3f + 0.45f * u();
    v[P::echo_wow] = 0.7f * squared (u());
    v[P::space_mix] = 0.1f + 0.5f * u();
    v[P::space_size] = 0.3f + 0.7f * u();
    v[P::space_decay] = 1.0f + 17.0f * squared (u());
    v[P::space_damp] = 0.2f + 0.5f * u();
    v[P::master_glue] = 0.6f * squared (u());
    v[P::master_tape] = 0.6f * squared (u());
    v[P::master_tilt] = 0.35f + 0.3f * u();
    v[P::shore_x] = from (P::shore_x, u());
    v[P::shore_y] = from (P::shore_y, u());

    // Relies on the two knobs and the mix lying in the three rows right after each type row. They
    // are drawn even when the type comes out as 0. The bound of 10 must match the length of
    // colours.
    for (const auto& [type, share] : { std::pair { (int) P::fx1_type, 0.45f }, std::pair { (int) P::fx2_type, 0.25f } })
    {
        v[(size_t) type] = u() < share ? (float) colours[rng.nextInt (10)] : 0.0f;
        v[(size_t) type + 1] = 0.15f + 0.7f * u();
        v[(size_t) type + 2] = 0.15f + 0.7f * u();
        v[(size_t) type + 3] = 0.3f + 0.6f * u();
    }

    // Half the rolls give 0 and the rest start at 0.4, so nothing between the two comes up.
    v[P::voc_mix] = u() >= 0.5f ? 0.4f + 0.6f * u() : 0.0f;
    v[P::voc_modulator] = n (2);
    v[P::voc_carrier] = n (3);
    v[P::voc_bands] = 8.0f + n (25);
    v[P::voc_formant] = u() >= 0.5f ? 14.0f * u() - 7.0f : 0.0f;
    v[P::voc_attack] = from (P::voc_attack, 0.1f + 0.6f * u());
    v[P::voc_release] = from (P::voc_release, 0.2f + 0.6f * u());
    v[P::voc_sibilance] = 0.7f * u();
    v[P::voc_emphasis] = 0.2f + 0.6f * u();
    v[P::voc_detune] = 0.7f * u();
    v[P::velocity] = 0.3f + 0.6f * u();

    const float start = 0.7f * u();
    v[P::start] = start;
    // Keeps END at least 0.2 above START. With a start of 0.35 and a draw of 0.5 it is 0.35 + 0.2
    // + 0.45 * 0.5 = 0.775; the min guards the top against rounding.
    v[P::end] = std::min (1.0f, start + 0.2f + (0.8f - start) * u());

    v[P::player_key] = n (12);
    v[P::player_scale] = n (choiceCount (P::player_scale));
    v[P::player_octave] = 3.0f + n (3);
    v[P::player_gate] = 0.15f + 0.75f * u();
    v[P::player_human] = 0.6f * squared (u());

    v[P::chord_style] = n (choiceCount (P::chord_style));
    v[P::chord_voicing] = n (5);
    v[P::chord_size] = n (3);
    v[P::chord_length] = 1.0f + n (3);
    v[P::chord_count] = n (2);
    v[P::chord_seed] = 1.0f + n (9999);
    v[P::chord_bright] = 0.25f + 0.55f * u();
    v[P::chord_tension] = 0.8f * squared (u());
    v[P::chord_mystery] = 0.8f * squared (u());
    v[P::chord_melancholy] = 0.8f * squared (u());
    v[P::chord_borrow] = 0.6f * u();
    v[P::chord_strum] = u() < 0.3f ? 1.0f : 0.0f;
    v[P::chord_bass] = u() < 0.4f ? 1.0f : 0.0f;
    v[P::chord_melody] = u() < 0.35f ? 1.0f : 0.0f;

    v[P::euclid_chance] = 0.55f + 0.45f * u();
    for (int ring = 0; ring < 4; ++ring)
    {
        const size_t steps = (size_t) (P::euc1_steps + 6 * ring);
        // The step count, 3 to 16, comes first because the next two rows are bounded by it: with s
        // = 8 there are 1 to 7 pulses and a rotation of 0 to 7. The note row then gets -7 to 7.
        const int s = 3 + rng.nextInt (14);
        v[steps] = (float) s;
        v[steps + 1] = 1.0f + n (s - 1);
        v[steps + 2] = n (s);
        v[steps + 3] = n (15) - 7.0f;
        v[steps + 4] = rng.nextInt (3) == 0 ? 4.0f : 2.0f;
    }

    v[P::rem_sparks] = 2.0f + n (8);
    v[P::rem_spin] = from (P::rem_spin, 0.2f + 0.55f * u());
    v[P::rem_gates] = 2.0f + n (7);
    v[P::rem_wild] = 0.8f * squared (u());
    v[P::rem_range] = 1.0f + n (3);

    v[P::chop_mode] = u() < 0.35f ? 0.0f : 1.0f + n (3);
    v[P::chop_slices] = n (choiceCount (P::chop_slices));
    v[P::chop_move] = n (choiceCount (P::chop_move));

    v[P::bend_range] = 1.0f + n (3);
    // Choice 0 is never rolled. The list needs at least two entries, since nextInt wants a bound
    // above 0.
    v[P::wheel_target] = 1.0f + n (choiceCount (P::wheel_target) - 1);
    v[P::voice_mode] = u() < 0.6f ? 0.0f : 1.0f + n (2);
    v[P::glide] = u() >= 0.6f ? 0.02f + 0.58f * squared (u()) : 0.0f;
    v[P::tune] = u() >= 0.7f ? 30.0f * u() - 15.0f : 0.0f;
    v[P::decay] = from (P::decay, 0.15f + 0.7f * u());
    v[P::sustain] = u() < 0.6f ? 1.0f : 0.2f + 0.7f * u();

    // The second draw splits the remaining 40 percent, so 0 comes up in 60 percent of the rolls, 1
    // in 24 and 2 in 16.
    v[P::read] = u() < 0.6f ? 0.0f : (u() >= 0.6f ? 2.0f : 1.0f);
    v[P::play_mode] = u() < 0.75f ? 0.0f : 1.0f;
    v[P::loop_on] = u() < 0.45f ? 1.0f : 0.0f;
    v[P::loop_start] = 0.7f * squared (u());
    v[P::loop_fade] = 0.4f * u();
    v[P::reverse] = u() < 0.15f ? 1.0f : 0.0f;
    v[P::warp_mode] = n (3);
    // n (4) can return 0 as well, so type 0 takes 50 + 12.5 = 62.5 percent of the rolls. For the
    // SPACE type below it is 40 + 20 = 60 percent.
    v[P::echo_type] = u() < 0.5f ? 0.0f : n (4);
    v[P::space_type] = u() < 0.4f ? 0.0f : n (3);
    return v;
}

// Every switch is cleared first, so DIPs that were on before do not add to the new ones; the
// depths of DIPs that stay off are left as they were. The amount is not clamped here, so the
// caller must pass 0..1, as randomizeParts does.
juce::String randomizeDips (ParamValues& values, float amount, juce::Random& rng)
{
    bool on[18] {};
    for (int d = 1; d <= 18; ++d)
        values[(size_t) dipSwitchRow (d)] = 0.0f;

    values[P::ramp_shape] = (float) shapes[rng.nextInt (8)];
    // Skips the first two rates, so the list must hold at least three.
    values[P::ramp_rate] = 2.0f + (float) rng.nextInt (choiceCount (P::ramp_rate) - 2);

    juce::StringArray names;
    const int count = 2 + rng.nextInt (4);
    for (int i = 0; i < count; ++i)
    {
        auto stepOverLevel = [] (int k) { return k == levelDip ? levelDip + 1 : k; };
        // A DIP that is already on is passed over by walking upward: with 9 and 10 taken, a draw
        // of 9 moves to 10, then to 11, which turns into 12. The walk wraps from 17 to 0 and must
        // end, since at most 4 of the 17 are taken when it starts.
        int k = stepOverLevel (rng.nextInt (18));
        while (on[k])
            k = stepOverLevel ((k + 1) % 18);

        on[k] = true;
        const auto row = (size_t) dipSwitchRow (k + 1);
        values[row] = 1.0f;
        const float depth = 0.15f + 0.45f * rng.nextFloat();
        // The depth sits in the row after the switch. A target standing above 0.6 of its range
        // gets a negative depth, any other a positive one.
        values[row + 1] = positionOf (dipTargets[k], values[(size_t) dipTargets[k]]) > 0.6f ? -depth : depth;
        names.addIfNotAlreadyThere (dipNames[k]);
    }

    // Even an amount of 0 keeps 0.35 of each depth, so a rolled DIP still has one. At an amount of
    // 0.5 the factor is 0.675, and a depth of 0.4 becomes 0.27.
    for (int k = 0; k < 18; ++k)
        if (on[k])
            values[(size_t) dipSwitchRow (k + 1) + 1] *= 0.35f + 0.65f * amount;

    const auto& shape = specs()[P::ramp_shape].choices[(int) values[P::ramp_shape]];
    const auto& rate = specs()[P::ramp_rate].choices[(int) values[P::ramp_rate]];
    return "DIPS (" + names.joinIntoString (" + ") + " ON A " + shape + " " + rate + ")";
}

ParamValues randomizeParts (ParamValues values, const juce::StringArray& names, float amount, juce::Random& rng,
                            juce::String& description)
{
    amount = amount >= 0.0f ? std::min (amount, 1.0f) : 0.0f; // NaN counts as 0
    // The full set is drawn whichever parts are named, so from the same generator state a part's
    // targets do not depend on what else was chosen.
    const auto invented = randomizeSound (values, rng);

    juce::StringArray rolled;
    int dipsEntry = -1;
    for (const auto& part : getRandomParts())
    {
        if (! names.contains (part.name))
            continue;

        // Remembers where the plain name goes, so that it can be replaced by the full DIPS text
        // later.
        if (juce::String (part.name) == "DIPS")
            dipsEntry = rolled.size();
        rolled.add (part.name);

        for (int p : part.params)
        {
            auto& current = values[(size_t) p];
            const float target = invented[(size_t) p];
            // Switches and choices have nothing in between, so the amount acts as the chance of
            // taking the target: never at 0, always at 1, because nextFloat stays below 1.
            if (specs()[(size_t) p].kind != ParamKind::continuous)
            {
                if (rng.nextFloat() < amount)
                    current = target;
                continue;
            }

            const auto& range = getRange (p);
            // The move is linear in position, not in value: from 0.2 toward 0.8 with an amount of
            // 0.5 it lands on 0.5 of the range.
            const float c = positionOf (p, current);
            const float position = juce::jlimit (0.0f, 1.0f, c + (positionOf (p, target) - c) * amount);
            // A value that does not move is kept as it is, not sent through the range and back.
            current = position == c ? juce::jlimit (range.start, range.end, current) : range.convertFrom0to1 (position);
        }
    }

    // Has to follow the loop. DIPS stands before parts such as FX and ECHO in the table, and
    // rolling it there would judge their targets by values about to change.
    if (dipsEntry >= 0)
        rolled.set (dipsEntry, randomizeDips (values, amount, rng));

    description = rolled.joinIntoString (" + ");
    return values;
}
} // namespace vell::brisanca
