/*
 * Holds the built-in preset table and hands it out as one shared list. Each row is a name, a
 * category and a list of (parameter id, value) pairs with only the settings the row states. Small
 * helpers write groups of related pairs, join strings the groups together, and make adds the DIP
 * pairs after them. On the first call to getFactoryPresets, build assembles the rows and
 * withLevelTrims then appends a VOLUME pair to those named in levelTrims. The two tables are tied
 * together by preset name alone.
 */
#include "processor/FactoryPresets.h"

#include "engine/BrisancaParams.h"
#include "padgen/Modes.h"
#include "padgen/Styles.h"

#include <cmath>
#include <initializer_list>

namespace vell::brisanca
{
namespace
{
    using Pairs = std::vector<std::pair<int, float>>;

    // Keeps the order of the parts and does not merge ids that occur twice. A row with several
    // rings therefore holds euclid_on more than once, each time as 1, so the order of the parts
    // does not decide its value.
    Pairs join (std::initializer_list<Pairs> parts)
    {
        Pairs all;
        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());
        return all;
    }

    // A preset row: its own settings, then each DIP shorthand (DIP number from
    // 0, depth) as the DIP's toggle (on for any depth but 0) and its depth.
    Preset make (const char* name, const char* category, Pairs pairs, std::initializer_list<std::pair<int, float>> dips = {})
    {
        // The DIP pairs go after the row's own pairs, two for each DIP, in the order the row lists
        // them.
        for (const auto& [dip, depth] : dips)
        {
            // Toggle ids run in two blocks, with each depth one above its toggle. DIP 2 (dipSpray)
            // gives 27 and 28, DIP 15 (dipTilt) gives 53 and 54; from DIP 16 on the base shifts,
            // so dipShoreX gives 68 and 69 and dipShoreY 70 and 71. These are raw ids, so a change
            // to the parameter order has to be carried over here by hand.
            const int toggle = dip < 16 ? 2 * dip + 23 : 2 * dip + 36;
            // A negative depth also switches the DIP on; a depth of 0 writes an off toggle
            // together with that 0.
            pairs.emplace_back (toggle, depth != 0.0f ? 1.0f : 0.0f);
            pairs.emplace_back (toggle + 1, depth);
        }
        return { name, category, std::move (pairs) };
    }

    // The chord settings of a style: CHORDS on, the style, its first home scale
    // (MINOR when it lists none), then voicing, size, length, count and seed.
    Pairs chordsOf (const char* styleId, int voicing, int size, int length, int count, int seed)
    {
        // The max turns a style that is not found into style 0, the first in the list, instead of
        // a negative choice.
        const int style = std::max (0, padgen::styleIndex (styleId));
        // 5 also stays in place for an unknown style, since the lookup below runs only for a found
        // one. A home scale that modeIndex does not know ends up as scale 0, not 5.
        int scale = 5;
        if (const int found = padgen::styleIndex (styleId); found >= 0)
            if (const auto& homes = padgen::styles()[(size_t) found].homeScales; ! homes.empty())
                scale = std::max (0, padgen::modeIndex (homes.front()));

        // length and count are choice indexes, not bars or chords: settingsFrom looks them up in
        // chordBars and chordCounts. player_scale is the same parameter noteFor reads when it is
        // given no chord, so a chord preset fixes the scale for that case too.
        return { { P::chords_on, 1.0f },          { P::chord_style, (float) style }, { P::player_scale, (float) scale },
                 { P::chord_voicing, (float) voicing }, { P::chord_size, (float) size },   { P::chord_length, (float) length },
                 { P::chord_count, (float) count },     { P::chord_seed, (float) seed } };
    }

    // Euclid ring k (1..4) on, with steps, pulses, rotate, note and rate choice.
    Pairs ring (int k, int steps, int pulses, int rotate, int note, int rate)
    {
        // Each ring owns six consecutive ids: ring 1 has 119 to 124, ring 2 starts at 125, ring 3
        // at 131 and ring 4 at 137, ending at 142. k counts from 1; a 0 would write into the six
        // ids just before ring 1.
        const int on = 113 + 6 * k;
        return { { P::euclid_on, 1.0f },       { on, 1.0f },
                 { on + 1, (float) steps },    { on + 2, (float) pulses },
                 { on + 3, (float) rotate },   { on + 4, (float) note },
                 { on + 5, (float) rate } };
    }

    // Turns one ring off while still turning the ring section on, for a row that wants the other
    // rings. The steps, pulses and remaining values of ring k are left unstated.
    Pairs ringOff (int k)
    {
        return { { P::euclid_on, 1.0f }, { 113 + 6 * k, 0.0f } };
    }

    // Sparks, ledges and range are whole numbers stored as floats, while spin and wild are
    // continuous. The ledges argument goes to rem_gates, the one argument here whose name differs
    // from its parameter.
    Pairs remolino (int sparks, float spin, int ledges, float wild, int range)
    {
        return { { P::remolino_on, 1.0f }, { P::rem_sparks, (float) sparks }, { P::rem_spin, spin },
                 { P::rem_gates, (float) ledges }, { P::rem_wild, wild }, { P::rem_range, (float) range } };
    }

    // Type, both controls and mix are written together, so a row that uses this helper cannot
    // choose an effect and forget its amount. type takes an Fx enumerator; those start at 1, and
    // no enumerator stands for 0.
    Pairs fx1 (int type, float a, float b, float mix)
    {
        return { { P::fx1_type, (float) type }, { P::fx1_a, a }, { P::fx1_b, b }, { P::fx1_mix, mix } };
    }

    // The same four values for the second slot, under ids of their own, so a row can join fx1 and
    // fx2 without either replacing the other.
    Pairs fx2 (int type, float a, float b, float mix)
    {
        return { { P::fx2_type, (float) type }, { P::fx2_a, a }, { P::fx2_b, b }, { P::fx2_mix, mix } };
    }

    // In this table the bands run from 10 to 32 and the release values from 40 to 900. Both
    // switches are plain ints, so the order of the arguments matters: modulator first, then
    // carrier.
    Pairs voc (float mix, int modulator, int carrier, int bands, float release)
    {
        return { { P::voc_mix, mix }, { P::voc_modulator, (float) modulator }, { P::voc_carrier, (float) carrier },
                 { P::voc_bands, (float) bands }, { P::voc_release, release } };
    }

    // FX types by their place in the type list.
    enum Fx : int { drive = 1, fold, lofi, chorus, phaser, flanger, ringMod, stutter, resonator, tapeStop, freqShift,
                    // The count goes on from the row above: freqShift is 11, echoFx 12, spaceFx
                    // 13, filter 14 and djFilter 15. The numbers are stored in the presets as
                    // choices, so a new effect can only go at the end unless the type list is
                    // renumbered with it.
                    echoFx, spaceFx, filter, djFilter };

    // DIPs by their place, counted from 0.
    enum Dip : int { dipPosition = 0, dipScan, dipSpray, dipSize, dipDensity, dipPitch, dipScatter, dipLoose, dipSpread,
                     // dipReverse is 9 and dipTilt 15, the last one in the first id block of make;
                     // dipShoreX and dipShoreY, 16 and 17, fall in the second. Moving an entry
                     // would point existing rows at other DIPs.
                     dipReverse, dipDrift, dipLevel, dipEcho, dipFeedback, dipSpace, dipTilt, dipShoreX, dipShoreY };

    // clang-format off
    std::vector<Preset> build()
    {
        // The order of the push_back calls is the order of the returned list, since nothing sorts
        // it later.
        std::vector<Preset> t;
        // INIT and the rows of the eleven categories add up to 150, so the vector does not have to
        // move them while it grows. It is a size hint only; a longer table would still work.
        t.reserve (150);

        // No pairs at all, so this preset stands for the unstated values alone. It has no entry in
        // levelTrims either, which leaves its list empty to the end.
        t.push_back (make ("INIT", "INIT", {}));

        // CLOUD: size, density and space always.
        const char* cloud = "CLOUD";
        // Size and density pull against each other across the category: 180 * 22 = 3960 here and
        // 500 * 10 = 5000 for White Breath, with the rows lying between 2700 (Glass Needles) and
        // 5600 (Snow Blind). Raising one without lowering the other soon leaves that span.
        t.push_back (make ("First Snow", cloud, { { P::grain_size, 180 }, { P::grain_density, 22 }, { P::spray, 0.2f }, { P::grain_spread, 0.8f }, { P::grain_loose, 0.35f }, { P::space_mix, 0.45f }, { P::space_decay, 7 }, { P::scan, 0.03f } }));
        // The first row with an entry in levelTrims, at -1.3 dB. The levels were measured on the
        // settings as they stand, so a change to the pairs of a listed row puts its level out of
        // date.
        t.push_back (make ("Lichen Choir", cloud, { { P::grain_size, 260 }, { P::grain_density, 18 }, { P::spray, 0.15f }, { P::grain_interval, 1 }, { P::grain_scatter, 30 }, { P::drift, 0.3f }, { P::space_mix, 0.5f }, { P::space_decay, 6 } }));
        // grain_shape 2 is the TIGHT shape that the PLUCK rows share. Here it meets the smallest
        // size of the category, 60.
        t.push_back (make ("Glass Needles", cloud, { { P::grain_size, 60 }, { P::grain_density, 45 }, { P::spray, 0.3f }, { P::grain_pitch, 12 }, { P::grain_shape, 2 }, { P::master_tilt, 0.7f }, { P::space_mix, 0.4f }, { P::space_damp, 0.2f } }));
        t.push_back (make ("Kelp Dark", cloud, { { P::grain_size, 320 }, { P::grain_density, 14 }, { P::grain_pitch, -12 }, { P::drift, 0.3f }, { P::master_tilt, 0.25f }, { P::space_mix, 0.5f }, { P::space_damp, 0.7f } }));
        t.push_back (make ("Neblina", cloud, { { P::grain_size, 400 }, { P::grain_density, 12 }, { P::spray, 0.35f }, { P::grain_spread, 0.9f }, { P::grain_loose, 0.5f }, { P::space_mix, 0.6f }, { P::space_decay, 10 } }));
        t.push_back (make ("Bruma", cloud, { { P::grain_size, 240 }, { P::grain_density, 20 }, { P::spray, 0.25f }, { P::grain_scatter, 40 }, { P::space_mix, 0.55f }, { P::echo_mix, 0.15f }, { P::echo_div, 5 } }));
        // The only row that turns a DIP on without stating ramp_shape or ramp_rate, so the way its
        // spray moves comes from the wind's unstated values. The plain spray of 0.12 and the DIP's
        // depth of 0.3 are separate parameters.
        t.push_back (make ("Rocio", cloud, { { P::grain_size, 110 }, { P::grain_density, 30 }, { P::spray, 0.12f }, { P::grain_pitch, 7 }, { P::grain_spread, 0.7f }, { P::space_mix, 0.4f } }, { { dipSpray, 0.3f } }));
        t.push_back (make ("Llovizna", cloud, { { P::grain_size, 70 }, { P::grain_density, 55 }, { P::spray, 0.4f }, { P::grain_loose, 0.6f }, { P::grain_spread, 0.85f }, { P::space_mix, 0.35f }, { P::space_decay, 3 } }));
        t.push_back (make ("Cloud Over Ice", cloud, { { P::grain_size, 300 }, { P::grain_density, 16 }, { P::grain_pitch, 12 }, { P::grain_interval, 1 }, { P::grain_scatter, 20 }, { P::master_tilt, 0.65f }, { P::space_mix, 0.5f } }));
        t.push_back (make ("White Breath", cloud, { { P::grain_size, 500 }, { P::grain_density, 10 }, { P::spray, 0.2f }, { P::drift, 0.45f }, { P::space_mix, 0.55f }, { P::space_decay, 9 }, { P::space_damp, 0.3f } }));
        t.push_back (make ("Silver Haze", cloud, { { P::grain_size, 180 }, { P::grain_density, 28 }, { P::grain_interval, 2 }, { P::grain_scatter, 60 }, { P::grain_spread, 0.9f }, { P::master_tilt, 0.6f }, { P::space_mix, 0.45f } }));
        t.push_back (make ("Penumbra", cloud, { { P::grain_size, 350 }, { P::grain_density, 12 }, { P::grain_pitch, -5 }, { P::drift, 0.25f }, { P::master_tilt, 0.3f }, { P::space_mix, 0.5f }, { P::space_damp, 0.6f } }));
        // Both DIPs follow the one wind set here. The row's five pairs come first, then four more
        // from make: 23 and 24 for position, 27 and 28 for spray.
        t.push_back (make ("Slow Weather", cloud, { { P::grain_size, 280 }, { P::grain_density, 15 }, { P::space_mix, 0.5f }, { P::ramp_shape, 4 }, { P::ramp_rate, 6 } }, { { dipPosition, 0.3f }, { dipSpray, 0.25f } }));
        // Size times density is the highest of the category, 140 * 40 = 5600, and the level of
        // -4.0 dB is also the largest cut among the CLOUD rows.
        t.push_back (make ("Snow Blind", cloud, { { P::grain_size, 140 }, { P::grain_density, 40 }, { P::spray, 0.5f }, { P::grain_spread, 1 }, { P::master_tilt, 0.75f }, { P::space_mix, 0.6f }, { P::space_decay, 12 } }));
        t.push_back (make ("Madrugada", cloud, { { P::grain_size, 420 }, { P::grain_density, 9 }, { P::spray, 0.1f }, { P::drift, 0.35f }, { P::echo_mix, 0.12f }, { P::echo_div, 7 }, { P::space_mix, 0.5f }, { P::space_decay, 8 } }));

        // DRONE: HOLD on, size, density and space always.
        const char* drone = "DRONE";
        // Like First Snow and Deep Green, this row has no entry in levelTrims and so no VOLUME
        // pair. It is the only drone that states an attack, and scan is written as 0 so that the
        // row fixes it instead of leaving it to the unstated value.
        t.push_back (make ("Still Water", drone, { { P::hold, 1 }, { P::grain_size, 700 }, { P::grain_density, 5 }, { P::grain_shape, 1 }, { P::scan, 0 }, { P::spray, 0.05f }, { P::space_mix, 0.5f }, { P::space_decay, 14 }, { P::attack, 3 } }));
        // freeze is on in this row and in Ceniza, and nowhere else in the table. Neither is left
        // fully still: this one states spray 0.1, the other drift 0.5.
        t.push_back (make ("Frozen Breath", drone, { { P::hold, 1 }, { P::grain_size, 800 }, { P::grain_density, 6 }, { P::freeze, 1 }, { P::spray, 0.1f }, { P::space_mix, 0.55f }, { P::space_decay, 16 } }));
        t.push_back (make ("Deep Green", drone, { { P::hold, 1 }, { P::grain_size, 900 }, { P::grain_density, 4 }, { P::grain_pitch, -24 }, { P::drift, 0.5f }, { P::master_tilt, 0.3f }, { P::space_mix, 0.45f }, { P::space_size, 1 }, { P::ramp_shape, 6 }, { P::ramp_rate, 7 } }, { { dipPosition, 0.25f }, { dipTilt, 0.2f } }));
        t.push_back (make ("Sereno", drone, { { P::hold, 1 }, { P::grain_size, 650 }, { P::grain_density, 7 }, { P::grain_pitch, -12 }, { P::drift, 0.3f }, { P::master_tilt, 0.4f }, { P::space_mix, 0.5f }, { P::space_decay, 12 } }));
        // fx1 returns a list of its own, hence the join: the inner braces make the row's pairs the
        // first part and the effect the second. The level of this row, -6.3 dB, is the largest cut
        // in levelTrims, a factor of about 0.48.
        t.push_back (make ("Rescoldo", drone, join ({ { { P::hold, 1 }, { P::grain_size, 550 }, { P::grain_density, 8 }, { P::master_tape, 0.5f }, { P::master_tilt, 0.35f }, { P::space_mix, 0.4f } }, fx1 (drive, 0.3f, 0.5f, 0.4f) })));
        t.push_back (make ("Cantera", drone, { { P::hold, 1 }, { P::grain_size, 750 }, { P::grain_density, 5 }, { P::grain_pitch, -24 }, { P::spray, 0.05f }, { P::space_mix, 0.45f }, { P::space_size, 0.9f }, { P::space_decay, 18 } }));
        // The longest grains in the table, 1000, go with the lowest density, 4, and the
        // space_decay of 25 is the highest one stated. It is the row to look at first if one of
        // these ranges is narrowed.
        t.push_back (make ("Glacier Floor", drone, { { P::hold, 1 }, { P::grain_size, 1000 }, { P::grain_density, 4 }, { P::grain_pitch, -24 }, { P::drift, 0.15f }, { P::master_tilt, 0.3f }, { P::space_mix, 0.6f }, { P::space_decay, 25 }, { P::space_damp, 0.5f } }));
        // 600 * 10 = 6000 is the highest product of size and density among the drones, which start
        // at 3500 with Still Water and Ceniza.
        t.push_back (make ("Organ Of Ice", drone, { { P::hold, 1 }, { P::grain_size, 600 }, { P::grain_density, 10 }, { P::grain_interval, 1 }, { P::grain_scatter, 10 }, { P::master_tilt, 0.6f }, { P::space_mix, 0.5f }, { P::space_decay, 10 } }));
        t.push_back (make ("Lumbre", drone, join ({ { { P::hold, 1 }, { P::grain_size, 480 }, { P::grain_density, 9 }, { P::drift, 0.4f }, { P::master_tape, 0.6f }, { P::space_mix, 0.35f } }, fx1 (chorus, 0.4f, 0.5f, 0.5f) })));
        // make tests the depth against 0, so the -0.25 of dipTilt still writes its toggle as 1;
        // the sign survives only in the depth pair.
        t.push_back (make ("Dusk Line", drone, { { P::hold, 1 }, { P::grain_size, 700 }, { P::grain_density, 6 }, { P::grain_pitch, -12 }, { P::space_mix, 0.5f }, { P::ramp_shape, 4 }, { P::ramp_rate, 7 } }, { { dipDrift, 0.3f }, { dipTilt, -0.25f } }));
        t.push_back (make ("Hollow Peak", drone, { { P::hold, 1 }, { P::grain_size, 850 }, { P::grain_density, 5 }, { P::grain_pitch, 12 }, { P::master_tilt, 0.7f }, { P::space_mix, 0.6f }, { P::space_decay, 20 }, { P::space_damp, 0.2f } }));
        t.push_back (make ("Underground River", drone, { { P::hold, 1 }, { P::grain_size, 620 }, { P::grain_density, 8 }, { P::grain_pitch, -12 }, { P::spray, 0.2f }, { P::space_mix, 0.45f }, { P::space_damp, 0.8f }, { P::ramp_shape, 6 }, { P::ramp_rate, 8 } }, { { dipPosition, 0.35f } }));
        t.push_back (make ("Ceniza", drone, { { P::hold, 1 }, { P::grain_size, 500 }, { P::grain_density, 7 }, { P::freeze, 1 }, { P::drift, 0.5f }, { P::master_tape, 0.7f }, { P::master_tilt, 0.3f }, { P::space_mix, 0.4f } }));
        t.push_back (make ("Polar Hum", drone, { { P::hold, 1 }, { P::grain_size, 900 }, { P::grain_density, 6 }, { P::grain_pitch, -24 }, { P::grain_interval, 2 }, { P::grain_scatter, 5 }, { P::space_mix, 0.5f }, { P::space_decay, 14 } }));
        // Wherever the mix of a filter or djFilter slot is stated in this table it is 1.0; a lower
        // mix would blend the unfiltered sound back in.
        t.push_back (make ("Veladora", drone, join ({ { { P::hold, 1 }, { P::grain_size, 560 }, { P::grain_density, 8 }, { P::drift, 0.25f }, { P::space_mix, 0.5f }, { P::space_decay, 11 } }, fx1 (filter, 0.35f, 0.3f, 1.0f) })));

        // PLUCK: size, density, TIGHT grains and release always.
        const char* pluck = "PLUCK";
        // Density climbs as size falls: 35 with 120 for Stone Bell, 90 with 25 for Granizo. attack
        // 0 is written out in nine of the twelve rows; Little Frost, Night Spark and Snow Harp
        // leave it out and so depend on the attack a preset has without it.
        t.push_back (make ("Driftwood", pluck, { { P::grain_size, 90 }, { P::grain_density, 40 }, { P::grain_shape, 2 }, { P::release, 0.4f }, { P::attack, 0 }, { P::echo_mix, 0.3f }, { P::echo_div, 3 }, { P::space_mix, 0.2f } }));
        t.push_back (make ("Lantern", pluck, { { P::grain_size, 70 }, { P::grain_density, 50 }, { P::grain_shape, 2 }, { P::release, 0.6f }, { P::attack, 0 }, { P::echo_mix, 0.2f }, { P::echo_div, 5 }, { P::space_mix, 0.3f } }));
        t.push_back (make ("Icicle", pluck, { { P::grain_size, 40 }, { P::grain_density, 70 }, { P::grain_shape, 2 }, { P::release, 0.3f }, { P::attack, 0 }, { P::grain_interval, 1 }, { P::space_mix, 0.35f }, { P::space_damp, 0.2f } }));
        // 25 * 90 = 2250 is the lowest product of the category, and the scatter of 80 is its
        // widest.
        t.push_back (make ("Granizo", pluck, { { P::grain_size, 25 }, { P::grain_density, 90 }, { P::grain_shape, 2 }, { P::release, 0.25f }, { P::attack, 0 }, { P::grain_scatter, 80 }, { P::space_mix, 0.2f } }));
        t.push_back (make ("Stone Bell", pluck, { { P::grain_size, 120 }, { P::grain_density, 35 }, { P::grain_shape, 2 }, { P::release, 1.2f }, { P::attack, 0 }, { P::grain_interval, 1 }, { P::grain_scatter, 15 }, { P::space_mix, 0.4f }, { P::space_decay, 6 } }));
        t.push_back (make ("Little Frost", pluck, { { P::grain_size, 55 }, { P::grain_density, 60 }, { P::grain_shape, 2 }, { P::release, 0.35f }, { P::echo_mix, 0.25f }, { P::echo_div, 2 } }));
        t.push_back (make ("Dry Reed", pluck, join ({ { { P::grain_size, 80 }, { P::grain_density, 45 }, { P::grain_shape, 2 }, { P::release, 0.3f }, { P::attack, 0 }, { P::space_mix, 0.1f } }, fx1 (drive, 0.25f, 0.6f, 0.5f) })));
        // The only row to state echo_feedback. Other rows that raise echo_mix leave the feedback
        // at its unstated value, so a change to that value would alter them but not this one.
        t.push_back (make ("Glass Step", pluck, { { P::grain_size, 60 }, { P::grain_density, 55 }, { P::grain_shape, 2 }, { P::release, 0.5f }, { P::attack, 0 }, { P::echo_mix, 0.35f }, { P::echo_div, 0 }, { P::echo_feedback, 0.3f }, { P::space_mix, 0.25f } }));
        t.push_back (make ("Night Spark", pluck, { { P::grain_size, 35 }, { P::grain_density, 80 }, { P::grain_shape, 2 }, { P::release, 0.4f }, { P::grain_interval, 2 }, { P::grain_scatter, 40 }, { P::space_mix, 0.45f }, { P::space_decay, 5 } }));
        // lofi is 3, so the effect adds 3.0 for fx1_type, then 0.3, 0.4 and a mix of 0.4. Neither
        // echo nor space is stated here, unlike in the plucks around it.
        t.push_back (make ("Brasa", pluck, join ({ { { P::grain_size, 100 }, { P::grain_density, 38 }, { P::grain_shape, 2 }, { P::release, 0.7f }, { P::attack, 0 } }, fx1 (lofi, 0.3f, 0.4f, 0.4f) })));
        t.push_back (make ("Snow Harp", pluck, { { P::grain_size, 90 }, { P::grain_density, 42 }, { P::grain_shape, 2 }, { P::release, 1.5f }, { P::echo_mix, 0.15f }, { P::space_mix, 0.45f }, { P::space_decay, 7 } }));
        t.push_back (make ("Cold Coin", pluck, join ({ { { P::grain_size, 30 }, { P::grain_density, 100 }, { P::grain_shape, 2 }, { P::release, 0.2f }, { P::attack, 0 }, { P::space_mix, 0.2f } }, fx1 (ringMod, 0.4f, 0.3f, 0.3f) })));

        // KEYS: size, density, release and space always.
        const char* keys = "KEYS";
        // Size times density runs from 4160 (Dim Room Keys) to 7000 (Choir Of One), against 2250
        // to 4200 for the plucks, so a row moved between the two categories needs more than a new
        // release.
        t.push_back (make ("Sung Glass", keys, { { P::grain_size, 220 }, { P::grain_density, 26 }, { P::grain_shape, 1 }, { P::attack, 0.08f }, { P::release, 0.9f }, { P::spray, 0.05f }, { P::space_mix, 0.35f } }));
        // The order of the two parts makes no difference here, because no id occurs in both.
        t.push_back (make ("Warm Ice", keys, join ({ { { P::grain_size, 260 }, { P::grain_density, 24 }, { P::attack, 0.03f }, { P::release, 1.1f }, { P::drift, 0.25f }, { P::space_mix, 0.3f } }, fx1 (chorus, 0.3f, 0.4f, 0.35f) })));
        t.push_back (make ("Soft Mallet", keys, { { P::grain_size, 140 }, { P::grain_density, 32 }, { P::grain_shape, 1 }, { P::attack, 0 }, { P::release, 0.8f }, { P::space_mix, 0.25f } }));
        t.push_back (make ("Wide Breath", keys, { { P::grain_size, 300 }, { P::grain_density, 22 }, { P::attack, 0.2f }, { P::release, 1.5f }, { P::drift, 0.35f }, { P::echo_mix, 0.15f }, { P::space_mix, 0.4f } }));
        t.push_back (make ("Hollow Flute", keys, join ({ { { P::grain_size, 200 }, { P::grain_density, 28 }, { P::grain_shape, 1 }, { P::attack, 0.12f }, { P::release, 0.7f }, { P::space_mix, 0.3f } }, fx1 (filter, 0.55f, 0.5f, 1.0f) })));
        t.push_back (make ("Octave Snow", keys, { { P::grain_size, 180 }, { P::grain_density, 30 }, { P::attack, 0.02f }, { P::release, 1.0f }, { P::echo_mix, 0.2f }, { P::echo_div, 5 }, { P::space_mix, 0.35f } }));
        t.push_back (make ("Dim Room Keys", keys, { { P::grain_size, 160 }, { P::grain_density, 26 }, { P::grain_shape, 1 }, { P::release, 0.9f }, { P::drift, 0.15f }, { P::space_mix, 0.2f } }));
        // 350 * 20 = 7000 is the highest product of size and density stated in the whole table,
        // softened by the slowest attack of the category, 0.25.
        t.push_back (make ("Choir Of One", keys, join ({ { { P::grain_size, 350 }, { P::grain_density, 20 }, { P::attack, 0.25f }, { P::release, 1.8f }, { P::drift, 0.4f }, { P::space_mix, 0.45f } }, fx1 (chorus, 0.5f, 0.6f, 0.5f) })));
        t.push_back (make ("Faint Bells", keys, { { P::grain_size, 120 }, { P::grain_density, 36 }, { P::grain_shape, 2 }, { P::attack, 0 }, { P::release, 2.0f }, { P::echo_mix, 0.2f }, { P::echo_div, 4 }, { P::space_mix, 0.4f } }));
        t.push_back (make ("Alba", keys, { { P::grain_size, 240 }, { P::grain_density, 25 }, { P::attack, 0.06f }, { P::release, 1.3f }, { P::drift, 0.2f }, { P::echo_mix, 0.1f }, { P::space_mix, 0.35f } }));

        // TEXTURE: short grains (10 to 80 ms) and density always.
        const char* texture = "TEXTURE";
        // 12 * 110 = 1320. The category stays between 1200 (Crushed Ice) and 2550 (Chalk), below
        // the 2700 at which CLOUD begins, because the sizes shrink faster than the densities rise.
        t.push_back (make ("Iron Rain", texture, { { P::grain_size, 12 }, { P::grain_density, 110 }, { P::spray, 0.5f }, { P::grain_reverse, 0.5f }, { P::grain_scatter, 250 }, { P::master_tape, 0.5f }, { P::space_mix, 0.25f } }));
        t.push_back (make ("Paper Moth", texture, { { P::grain_size, 20 }, { P::grain_density, 80 }, { P::spray, 0.6f }, { P::grain_loose, 0.8f }, { P::master_tilt, 0.7f }, { P::space_mix, 0.2f } }));
        t.push_back (make ("Salitre", texture, join ({ { { P::grain_size, 15 }, { P::grain_density, 100 }, { P::spray, 0.7f }, { P::master_tape, 0.4f }, { P::master_tilt, 0.65f } }, fx1 (lofi, 0.5f, 0.5f, 0.6f) })));
        // The smallest size and the highest density in the table, 10 and 120, which makes this the
        // row to check first if either range is narrowed.
        t.push_back (make ("Crushed Ice", texture, { { P::grain_size, 10 }, { P::grain_density, 120 }, { P::spray, 0.8f }, { P::grain_reverse, 0.3f }, { P::master_tilt, 0.75f }, { P::space_mix, 0.2f } }));
        t.push_back (make ("Barro", texture, join ({ { { P::grain_size, 40 }, { P::grain_density, 60 }, { P::spray, 0.3f }, { P::master_tape, 0.6f }, { P::master_tilt, 0.3f } }, fx1 (drive, 0.5f, 0.3f, 0.6f) })));
        // The only row with both spray and grain_loose at 1, and the only one to take either of
        // them that far.
        t.push_back (make ("Static Field", texture, join ({ { { P::grain_size, 12 }, { P::grain_density, 115 }, { P::spray, 1 }, { P::grain_loose, 1 } }, fx1 (lofi, 0.8f, 0.6f, 0.5f) })));
        t.push_back (make ("Splinters", texture, { { P::grain_size, 18 }, { P::grain_density, 90 }, { P::spray, 0.5f }, { P::grain_reverse, 0.6f }, { P::space_mix, 0.3f } }));
        t.push_back (make ("Ash Fall", texture, { { P::grain_size, 60 }, { P::grain_density, 40 }, { P::spray, 0.4f }, { P::grain_loose, 0.5f }, { P::master_tape, 0.4f }, { P::master_tilt, 0.35f }, { P::space_mix, 0.35f } }));
        t.push_back (make ("Cracked Lacquer", texture, join ({ { { P::grain_size, 25 }, { P::grain_density, 75 }, { P::grain_reverse, 0.2f }, { P::master_tape, 0.7f } }, fx1 (drive, 0.6f, 0.5f, 0.7f) })));
        t.push_back (make ("Insect Choir", texture, { { P::grain_size, 14 }, { P::grain_density, 105 }, { P::spray, 0.45f }, { P::grain_loose, 0.9f }, { P::master_tilt, 0.8f }, { P::space_mix, 0.15f } }));
        // 80 is the upper end of the sizes this category keeps to, and 30 its lowest density. The
        // tilt of 0.2 is the lowest one stated in the table, on top of the filter in slot 1.
        t.push_back (make ("Under The Ice", texture, join ({ { { P::grain_size, 80 }, { P::grain_density, 30 }, { P::spray, 0.25f }, { P::master_tilt, 0.2f }, { P::space_mix, 0.45f } }, fx1 (filter, 0.25f, 0.6f, 1.0f) })));
        t.push_back (make ("Rust Wind", texture, join ({ { { P::grain_size, 35 }, { P::grain_density, 70 }, { P::spray, 0.55f }, { P::grain_loose, 0.6f }, { P::master_tape, 0.5f } }, fx1 (fold, 0.4f, 0.5f, 0.5f) })));
        t.push_back (make ("Bone Dust", texture, { { P::grain_size, 22 }, { P::grain_density, 95 }, { P::spray, 0.65f }, { P::grain_reverse, 0.4f }, { P::master_tilt, 0.6f }, { P::space_mix, 0.2f } }));
        t.push_back (make ("Chalk", texture, { { P::grain_size, 30 }, { P::grain_density, 85 }, { P::spray, 0.35f }, { P::grain_loose, 0.4f }, { P::master_tilt, 0.7f }, { P::space_mix, 0.1f } }));

        // MOTION: size, density, the wind's shape and rate, and at least one DIP.
        const char* motion = "MOTION";
        // The three DIPs add six pairs after the row's five: 23 and 24 for position, 31 and 32 for
        // density, 51 and 52 for space. They share one wind, so a change to ramp_shape or
        // ramp_rate changes all three movements at once.
        t.push_back (make ("Rising Tide", motion, { { P::grain_size, 150 }, { P::grain_density, 20 }, { P::space_mix, 0.35f }, { P::ramp_shape, 2 }, { P::ramp_rate, 6 } }, { { dipPosition, 0.35f }, { dipDensity, 0.3f }, { dipSpace, 0.25f } }));
        t.push_back (make ("Ritual", motion, { { P::grain_size, 120 }, { P::grain_density, 26 }, { P::echo_mix, 0.2f }, { P::ramp_shape, 1 }, { P::ramp_rate, 4 } }, { { dipDensity, 0.4f }, { dipLevel, 0.3f } }));
        // hold is on here and in Tidal Hum and Slow Turn, as it is in the drones; the other rows
        // of this category leave it unstated.
        t.push_back (make ("Long Shadow", motion, { { P::hold, 1 }, { P::grain_size, 300 }, { P::grain_density, 14 }, { P::space_mix, 0.4f }, { P::ramp_shape, 3 }, { P::ramp_rate, 7 } }, { { dipTilt, -0.4f }, { dipSpace, 0.3f } }));
        // The 0.05 on dipPitch is the smallest depth in the table, and Ocaso, the only other row
        // with that DIP, uses just -0.1.
        t.push_back (make ("Tidal Hum", motion, { { P::hold, 1 }, { P::grain_size, 400 }, { P::grain_density, 12 }, { P::space_mix, 0.45f }, { P::ramp_shape, 4 }, { P::ramp_rate, 6 } }, { { dipPosition, 0.25f }, { dipPitch, 0.05f } }));
        t.push_back (make ("Desvelo", motion, { { P::grain_size, 180 }, { P::grain_density, 22 }, { P::space_mix, 0.35f }, { P::ramp_shape, 5 }, { P::ramp_rate, 3 } }, { { dipSpray, 0.5f }, { dipSpread, 0.4f } }));
        // make takes the DIPs as an argument of its own, after the closed join. The level DIP is
        // therefore not one of the joined parts, yet its pairs, 45 and 46, still land behind those
        // of the filter.
        t.push_back (make ("Pulse Of Ice", motion, join ({ { { P::grain_size, 90 }, { P::grain_density, 35 }, { P::ramp_shape, 1 }, { P::ramp_rate, 2 } }, fx1 (filter, 0.5f, 0.5f, 1.0f) }), { { dipLevel, 0.6f } }));
        t.push_back (make ("Breathing Wall", motion, { { P::grain_size, 250 }, { P::grain_density, 18 }, { P::space_mix, 0.4f }, { P::ramp_shape, 4 }, { P::ramp_rate, 5 } }, { { dipSize, 0.35f }, { dipLevel, 0.25f } }));
        t.push_back (make ("Scattered Light", motion, { { P::grain_size, 70 }, { P::grain_density, 45 }, { P::space_mix, 0.3f }, { P::ramp_shape, 5 }, { P::ramp_rate, 1 } }, { { dipPosition, 0.5f }, { dipScatter, 0.3f } }));
        // In spite of its name this row does not touch the sparks: it does not call remolino() and
        // writes no remolino_on. Its movement comes from the spread and reverse DIPs, ids 39 to
        // 42.
        t.push_back (make ("Remolino", motion, { { P::grain_size, 110 }, { P::grain_density, 32 }, { P::echo_mix, 0.25f }, { P::echo_div, 4 }, { P::ramp_shape, 1 }, { P::ramp_rate, 3 } }, { { dipSpread, 0.8f }, { dipReverse, 0.3f } }));
        t.push_back (make ("Slow Turn", motion, { { P::hold, 1 }, { P::grain_size, 350 }, { P::grain_density, 12 }, { P::space_mix, 0.45f }, { P::ramp_shape, 2 }, { P::ramp_rate, 8 } }, { { dipScan, 0.3f }, { dipTilt, 0.3f } }));
        // The depths have opposite signs, so the same wind pushes level and size in opposite
        // directions. ramp_rate 0 is a stated choice, the lowest rate number in the table, and not
        // a way to stop the wind.
        t.push_back (make ("Stutter Snow", motion, join ({ { { P::grain_size, 60 }, { P::grain_density, 50 }, { P::ramp_shape, 5 }, { P::ramp_rate, 0 } }, fx1 (stutter, 0.4f, 0.5f, 0.6f) }), { { dipLevel, 0.7f }, { dipSize, -0.3f } }));
        t.push_back (make ("Weather Vane", motion, { { P::grain_size, 200 }, { P::grain_density, 20 }, { P::echo_mix, 0.2f }, { P::ramp_shape, 6 }, { P::ramp_rate, 6 } }, { { dipSpread, 0.6f }, { dipEcho, 0.3f } }));
        t.push_back (make ("Ocaso", motion, { { P::grain_size, 320 }, { P::grain_density, 16 }, { P::space_mix, 0.5f }, { P::space_decay, 8 }, { P::ramp_shape, 3 }, { P::ramp_rate, 6 } }, { { dipPitch, -0.1f }, { dipTilt, -0.3f } }));
        t.push_back (make ("Sea Smoke", motion, { { P::grain_size, 280 }, { P::grain_density, 15 }, { P::space_mix, 0.45f }, { P::ramp_shape, 4 }, { P::ramp_rate, 7 } }, { { dipSpray, 0.4f }, { dipSpace, 0.35f } }));

        // SHORE WIND: size, density, the wind, and SHORE X and/or Y on it.
        const char* shoreWind = "SHORE WIND";
        // Equal depths on X and Y let one wind move both axes together, along a diagonal. Circling
        // Gull keeps the 0.35 but gives Y the opposite sign, which makes it the other diagonal.
        t.push_back (make ("Beachcomber", shoreWind, { { P::grain_size, 160 }, { P::grain_density, 22 }, { P::space_mix, 0.35f }, { P::ramp_shape, 5 }, { P::ramp_rate, 4 } }, { { dipShoreX, 0.35f }, { dipShoreY, 0.35f } }));
        t.push_back (make ("Tide Line", shoreWind, { { P::grain_size, 200 }, { P::grain_density, 18 }, { P::space_mix, 0.4f }, { P::ramp_shape, 4 }, { P::ramp_rate, 6 } }, { { dipShoreX, 0.5f } }));
        t.push_back (make ("Stone To Stone", shoreWind, { { P::grain_size, 120 }, { P::grain_density, 28 }, { P::ramp_shape, 1 }, { P::ramp_rate, 4 } }, { { dipShoreX, 0.45f }, { dipShoreY, 0.2f } }));
        t.push_back (make ("Wandering Shore", shoreWind, { { P::hold, 1 }, { P::grain_size, 240 }, { P::grain_density, 16 }, { P::space_mix, 0.45f }, { P::ramp_shape, 6 }, { P::ramp_rate, 7 } }, { { dipShoreX, 0.4f }, { dipShoreY, 0.4f } }));
        t.push_back (make ("Dark To Bright", shoreWind, { { P::grain_size, 180 }, { P::grain_density, 20 }, { P::space_mix, 0.3f }, { P::ramp_shape, 2 }, { P::ramp_rate, 6 } }, { { dipShoreX, 0.6f } }));
        // This row and Polvareda move Y alone, as Tide Line and Dark To Bright move X alone; the
        // other six rows of the category move both.
        t.push_back (make ("Soft To Hard", shoreWind, { { P::grain_size, 150 }, { P::grain_density, 24 }, { P::grain_shape, 2 }, { P::ramp_shape, 3 }, { P::ramp_rate, 6 } }, { { dipShoreY, 0.6f } }));
        t.push_back (make ("Circling Gull", shoreWind, { { P::grain_size, 160 }, { P::grain_density, 22 }, { P::space_mix, 0.35f }, { P::ramp_shape, 4 }, { P::ramp_rate, 5 } }, { { dipShoreX, 0.35f }, { dipShoreY, -0.35f } }));
        t.push_back (make ("Every Beat A Stone", shoreWind, { { P::grain_size, 90 }, { P::grain_density, 36 }, { P::grain_shape, 1 }, { P::ramp_shape, 5 }, { P::ramp_rate, 2 } }, { { dipShoreX, 0.5f }, { dipShoreY, 0.5f } }));
        // The largest size of the category, 600, is paired with its lowest density, 8. hold is
        // stated here and in Wandering Shore only.
        t.push_back (make ("Driftline Drone", shoreWind, { { P::hold, 1 }, { P::grain_size, 600 }, { P::grain_density, 8 }, { P::space_mix, 0.5f }, { P::ramp_shape, 6 }, { P::ramp_rate, 8 } }, { { dipShoreX, 0.3f }, { dipShoreY, 0.3f } }));
        t.push_back (make ("Polvareda", shoreWind, { { P::grain_size, 70 }, { P::grain_density, 50 }, { P::space_mix, 0.25f }, { P::ramp_shape, 5 }, { P::ramp_rate, 1 } }, { { dipShoreY, 0.7f } }));

        // FX: size, density and FX 1 in all but one.
        const char* fx = "FX";
        // Three parts in a row: size and density, slot 1, then pairs written by hand. filter is an
        // enumerator and turns into 14.0 inside its pair. fx2_mix is not among these pairs, so
        // slot 2 keeps the mix it has without this row.
        t.push_back (make ("Burnt Snow", fx, join ({ { { P::grain_size, 200 }, { P::grain_density, 20 } }, fx1 (drive, 0.7f, 0.4f, 0.9f), { { P::fx2_type, filter }, { P::fx2_a, 0.5f }, { P::fx2_b, 0.4f }, { P::space_mix, 0.3f } } })));
        // Between them the rows of this category use each Fx type but stutter, which only Stutter
        // Snow in MOTION has. Removing a row here can leave its effect without an example, as with
        // fold's neighbours phaser and flanger.
        t.push_back (make ("Folded Ice", fx, join ({ { { P::grain_size, 180 }, { P::grain_density, 22 } }, fx1 (fold, 0.6f, 0.4f, 0.8f), { { P::space_mix, 0.3f } } })));
        t.push_back (make ("Phased Aurora", fx, join ({ { { P::grain_size, 250 }, { P::grain_density, 18 } }, fx1 (phaser, 0.5f, 0.6f, 0.7f), { { P::space_mix, 0.4f } } })));
        t.push_back (make ("Jet Over Water", fx, join ({ { { P::grain_size, 200 }, { P::grain_density, 24 } }, fx1 (flanger, 0.6f, 0.7f, 0.7f), { { P::space_mix, 0.3f } } })));
        t.push_back (make ("Chorus Of Wells", fx, join ({ { { P::grain_size, 300 }, { P::grain_density, 16 } }, fx1 (chorus, 0.6f, 0.5f, 0.6f), { { P::space_mix, 0.45f } } })));
        t.push_back (make ("Bell Metal", fx, join ({ { { P::grain_size, 150 }, { P::grain_density, 26 } }, fx1 (ringMod, 0.55f, 0.4f, 0.6f), { { P::space_mix, 0.35f } } })));
        t.push_back (make ("Shifted Frost", fx, join ({ { { P::grain_size, 220 }, { P::grain_density, 20 } }, fx1 (freqShift, 0.6f, 0.3f, 0.5f), { { P::space_mix, 0.4f } } })));
        t.push_back (make ("Resin Room", fx, join ({ { { P::grain_size, 180 }, { P::grain_density, 24 } }, fx1 (resonator, 0.5f, 0.5f, 0.6f), { { P::space_mix, 0.3f } } })));
        t.push_back (make ("Tape Halt", fx, join ({ { { P::grain_size, 160 }, { P::grain_density, 26 } }, fx1 (tapeStop, 0.5f, 0.5f, 1.0f) })));
        // The sweep comes from the wind on the tilt DIP. The values of the djFilter slot are
        // constants, since no entry in the Dip list points at an effect slot.
        t.push_back (make ("Swept Night", fx, join ({ { { P::grain_size, 240 }, { P::grain_density, 18 } }, fx1 (djFilter, 0.35f, 0.5f, 1.0f), { { P::ramp_shape, 4 }, { P::ramp_rate, 6 } } }), { { dipTilt, 0.3f } }));
        // Both slots are in use, with lofi (3) in the first and filter (14) in the second. Each
        // helper states its own mix, 0.7 and 1.0.
        t.push_back (make ("Grit And Glass", fx, join ({ { { P::grain_size, 90 }, { P::grain_density, 40 } }, fx1 (lofi, 0.6f, 0.5f, 0.7f), fx2 (filter, 0.7f, 0.3f, 1.0f) })));
        // The spaceFx slot and the space_mix pair are separate parameters, and this row sets both:
        // 0.5 in the slot and 0.2 outside it. Echo In The Slot states only the slot and leaves
        // echo_mix alone.
        t.push_back (make ("Second Room", fx, join ({ { { P::grain_size, 200 }, { P::grain_density, 20 } }, fx1 (spaceFx, 0.5f, 0.5f, 0.5f), { { P::space_mix, 0.2f } } })));
        t.push_back (make ("Echo In The Slot", fx, join ({ { { P::grain_size, 130 }, { P::grain_density, 28 } }, fx1 (echoFx, 0.5f, 0.5f, 0.5f) })));
        // The one row of the category without slot 1: the chorus sits in slot 2, and nothing here
        // states fx1_type.
        t.push_back (make ("Left And Right", fx, join ({ { { P::grain_size, 170 }, { P::grain_density, 24 }, { P::grain_spread, 1 } }, fx2 (chorus, 0.8f, 0.6f, 0.6f), { { P::space_mix, 0.3f } } })));

        // BRISANCA: size and density always; the dry wind of the plains.
        const char* brisanca = "BRISANCA";
        // Like the first row of each other category, this one is missing from levelTrims and gets
        // no VOLUME pair. Adding an entry for it would change a preset that is meant to play as
        // given.
        t.push_back (make ("Brisanca", brisanca, { { P::grain_size, 60 }, { P::grain_density, 70 }, { P::spray, 0.55f }, { P::grain_loose, 0.7f }, { P::grain_spread, 1 }, { P::master_tape, 0.35f }, { P::space_mix, 0.35f }, { P::ramp_shape, 6 }, { P::ramp_rate, 4 } }, { { dipSpread, 0.5f }, { dipSpray, 0.3f } }));
        t.push_back (make ("Dust Devil", brisanca, { { P::grain_size, 40 }, { P::grain_density, 90 }, { P::spray, 0.7f }, { P::grain_loose, 0.8f }, { P::grain_spread, 1 }, { P::master_tape, 0.4f }, { P::ramp_shape, 5 }, { P::ramp_rate, 3 } }, { { dipSpread, 0.6f } }));
        t.push_back (make ("Resolana", brisanca, { { P::grain_size, 200 }, { P::grain_density, 25 }, { P::drift, 0.4f }, { P::master_tape, 0.3f }, { P::master_tilt, 0.7f }, { P::space_mix, 0.3f } }));
        t.push_back (make ("Dry Plain", brisanca, { { P::grain_size, 120 }, { P::grain_density, 30 }, { P::grain_loose, 0.3f }, { P::master_tape, 0.5f }, { P::master_tilt, 0.55f }, { P::space_mix, 0.1f } }));
        t.push_back (make ("Hot Wind Cold Wall", brisanca, { { P::grain_size, 80 }, { P::grain_density, 55 }, { P::grain_loose, 0.6f }, { P::master_tape, 0.45f }, { P::ramp_shape, 6 }, { P::ramp_rate, 5 } }, { { dipSpread, 0.5f }, { dipTilt, 0.3f } }));
        t.push_back (make ("Adobe", brisanca, join ({ { { P::grain_size, 150 }, { P::grain_density, 32 }, { P::drift, 0.2f }, { P::master_tape, 0.6f }, { P::master_tilt, 0.35f } }, fx1 (drive, 0.3f, 0.35f, 0.4f) })));
        t.push_back (make ("Grit Choir", brisanca, join ({ { { P::grain_size, 50 }, { P::grain_density, 80 }, { P::spray, 0.45f }, { P::grain_loose, 0.6f }, { P::space_mix, 0.3f } }, fx1 (fold, 0.35f, 0.5f, 0.5f) })));
        // The 0.9 on dipSpread is the deepest DIP in the table.
        t.push_back (make ("Swirl Of Sparks", brisanca, { { P::grain_size, 30 }, { P::grain_density, 100 }, { P::grain_loose, 0.9f }, { P::grain_spread, 1 }, { P::ramp_shape, 1 }, { P::ramp_rate, 2 } }, { { dipSpread, 0.9f }, { dipSpray, 0.3f } }));
        // Shares its first word with the MOTION row Remolino. The level loop compares names with
        // ==, so each takes only its own level, -1.4 dB here and -1.9 dB there.
        t.push_back (make ("Remolino Lento", brisanca, { { P::grain_size, 260 }, { P::grain_density, 18 }, { P::drift, 0.5f }, { P::grain_loose, 0.4f }, { P::space_mix, 0.45f }, { P::ramp_shape, 4 }, { P::ramp_rate, 7 } }, { { dipSpread, 0.7f } }));
        t.push_back (make ("Mirage", brisanca, join ({ { { P::grain_size, 180 }, { P::grain_density, 26 }, { P::drift, 0.6f }, { P::master_tape, 0.25f }, { P::master_tilt, 0.65f }, { P::space_mix, 0.4f } }, fx1 (chorus, 0.4f, 0.7f, 0.5f) })));

        // VOCODER: mix, voice, carrier, bands and release always.
        const char* vocoder = "VOCODER";
        // input and sound are values for the modulator; grains, synth and whisper below are values
        // for the carrier. 0 and 1 occur in both sets, so a call with the two swapped compiles and
        // simply gives another sound.
        const int input = 0, sound = 1;
        const int grains = 0, synth = 1, whisper = 2;
        // The voc call reads as mix 1, modulator 0, carrier 1, 24 bands and release 220.
        t.push_back (make ("Choir Of Ice", vocoder, join ({ { { P::grain_size, 300 }, { P::grain_density, 16 }, { P::voc_detune, 0.55f }, { P::space_mix, 0.5f }, { P::space_decay, 8 } }, voc (1, input, synth, 24, 220) })));
        // The first of eleven rows in this category that leave size and density unstated; the
        // other five give both.
        t.push_back (make ("Whispering Wall", vocoder, join ({ { { P::voc_sibilance, 0.6f }, { P::space_mix, 0.4f } }, voc (1, sound, whisper, 20, 160) })));
        // This row, Voice In The Dust (0.9) and Half Voice (0.5) are the ones with a mix below 1.
        // All three also state size and density, since the plain grains stay partly audible beside
        // the vocoder.
        t.push_back (make ("Grain Tongue", vocoder, join ({ { { P::grain_size, 120 }, { P::grain_density, 30 } }, voc (0.8f, sound, grains, 16, 90) })));
        // voc_formant takes both signs: -7 here is the lowest value in the table and the 6 of
        // Small Spirits the highest.
        t.push_back (make ("Low Oracle", vocoder, join ({ { { P::voc_formant, -7 }, { P::voc_detune, 0.6f }, { P::space_mix, 0.45f } }, voc (1, input, synth, 12, 250) })));
        t.push_back (make ("Small Spirits", vocoder, join ({ { { P::voc_formant, 6 }, { P::space_mix, 0.4f } }, voc (1, sound, synth, 28, 80) })));
        // The most bands, 32, and the shortest release, 40. Night Radio with 10 bands and Frozen
        // Word with a release of 900 mark the other ends.
        t.push_back (make ("Hard Frost", vocoder, join ({ { { P::voc_attack, 1 }, { P::voc_sibilance, 0.7f }, { P::voc_emphasis, 0.8f } }, voc (1, input, synth, 32, 40) })));
        t.push_back (make ("Long Vowels", vocoder, join ({ { { P::voc_attack, 20 }, { P::space_mix, 0.5f }, { P::space_decay, 8 } }, voc (1, sound, synth, 20, 600) })));
        t.push_back (make ("Voice In The Dust", vocoder, join ({ { { P::grain_size, 60 }, { P::grain_density, 60 }, { P::voc_sibilance, 0.5f } }, voc (0.9f, input, whisper, 16, 180) })));
        t.push_back (make ("Night Radio", vocoder, join ({ { { P::voc_formant, 3 }, { P::voc_emphasis, 0.9f } }, voc (1, sound, grains, 10, 120) })));
        t.push_back (make ("Frozen Word", vocoder, join ({ { { P::voc_detune, 0.2f }, { P::space_mix, 0.6f }, { P::space_decay, 12 } }, voc (1, input, synth, 24, 900) })));
        // This row and Echoed Sermon have no entry in levelTrims, as is the case for Choir Of Ice;
        // the other thirteen rows are listed there.
        t.push_back (make ("Talking Wall", vocoder, join ({ { { P::voc_detune, 0.45f }, { P::space_mix, 0.45f } }, voc (1, sound, synth, 24, 140) })));
        t.push_back (make ("Speaking Stone", vocoder, join ({ { { P::grain_size, 200 }, { P::grain_density, 20 }, { P::voc_formant, -4 } }, voc (1, sound, grains, 18, 100) })));
        t.push_back (make ("Glacier Speech", vocoder, join ({ { { P::voc_formant, -3 }, { P::voc_detune, 0.7f }, { P::space_mix, 0.55f }, { P::space_decay, 14 } }, voc (1, input, synth, 20, 300) })));
        t.push_back (make ("Sound Says Snow", vocoder, join ({ { { P::voc_sibilance, 0.8f }, { P::space_mix, 0.45f } }, voc (1, sound, whisper, 26, 200) })));
        t.push_back (make ("Echoed Sermon", vocoder, join ({ { { P::voc_emphasis, 0.7f }, { P::space_mix, 0.4f }, { P::space_decay, 10 } }, voc (1, input, synth, 16, 150) })));
        t.push_back (make ("Half Voice", vocoder, join ({ { { P::grain_size, 250 }, { P::grain_density, 18 }, { P::voc_detune, 0.4f } }, voc (0.5f, sound, synth, 20, 130) })));

        // PLAYER: key, octave, size, density and release always; then chords,
        // rings, the vortex or chop.
        const char* player = "PLAYER";
        // chordsOf gets voicing 1, size 1, length choice 2, count choice 0 and seed 17, and takes
        // the scale from the style. The seed has a meaning only together with the other chord
        // values: a change to any setting the generator uses can give another progression for the
        // same 17.
        t.push_back (make ("Slow Thaw", player, join ({ { { P::grain_size, 380 }, { P::grain_density, 14 }, { P::attack, 1.5f }, { P::release, 3.5f }, { P::spray, 0.25f }, { P::space_mix, 0.5f }, { P::space_decay, 9 }, { P::player_key, 9 }, { P::player_octave, 4 } }, chordsOf ("ambient", 1, 1, 2, 0, 17) })));
        // The style id has to be spelt as styleIndex knows it. A wrong one would not fail, it
        // would quietly give style 0 with scale 5.
        t.push_back (make ("Ice Organ", player, join ({ { { P::grain_size, 300 }, { P::grain_density, 18 }, { P::attack, 0.4f }, { P::release, 2.5f }, { P::space_mix, 0.45f }, { P::player_key, 2 }, { P::player_octave, 4 } }, chordsOf ("jazz_color", 2, 2, 2, 0, 311) })));
        // The only row to state chord_bass. From 0.5 up settingsFrom asks the generator for a
        // bass, and buildChordClip files the notes of the track named Bass under the bass layer.
        t.push_back (make ("Night Ferry", player, join ({ { { P::grain_size, 250 }, { P::grain_density, 20 }, { P::release, 2.0f }, { P::echo_mix, 0.3f }, { P::echo_div, 6 }, { P::space_mix, 0.4f }, { P::player_key, 7 }, { P::player_octave, 3 }, { P::chord_bass, 1 } }, chordsOf ("night_dub", 0, 1, 1, 0, 42) })));
        // Count choice 1 is used here and in Midnight Loom; the other chord rows take choice 0.
        t.push_back (make ("Brass Moths", player, join ({ { { P::grain_size, 200 }, { P::grain_density, 22 }, { P::release, 1.5f }, { P::master_tape, 0.4f }, { P::space_mix, 0.35f }, { P::player_key, 5 }, { P::player_octave, 4 } }, chordsOf ("faded_film", 1, 1, 2, 1, 905) })));
        // chord_strum is a switch that settingsFrom reads as on from 0.5. The level of -5.5 dB,
        // shared with Brass Moths, is a factor of about 0.53.
        t.push_back (make ("Lantern Procession", player, join ({ { { P::grain_size, 220 }, { P::grain_density, 24 }, { P::attack, 0.1f }, { P::release, 1.8f }, { P::space_mix, 0.4f }, { P::player_key, 0 }, { P::player_octave, 4 }, { P::chord_strum, 1 } }, chordsOf ("sunshine", 2, 2, 3, 0, 77) })));
        // Voicing 4 is the last one settingsFrom lets through, since it clamps to 0..4; size 1 is
        // the middle of 0..2.
        t.push_back (make ("Abyss Choir", player, join ({ { { P::grain_size, 400 }, { P::grain_density, 14 }, { P::attack, 0.8f }, { P::release, 4 }, { P::space_mix, 0.55f }, { P::space_decay, 12 }, { P::player_key, 3 }, { P::player_octave, 3 } }, chordsOf ("abyssal", 4, 1, 3, 0, 1203) })));
        // Four ring calls add 28 pairs, euclid_on among them four times. Rings 1 and 2 share a
        // rate choice and line up again after 48 steps, the least common multiple of 16 and 12;
        // rings 3 and 4 need 56. Unlike the chord rows, this one states no player_scale.
        t.push_back (make ("Stone Count", player, join ({ { { P::grain_size, 45 }, { P::grain_density, 60 }, { P::grain_shape, 2 }, { P::attack, 0 }, { P::release, 0.15f }, { P::player_gate, 0.3f }, { P::space_mix, 0.2f }, { P::player_key, 9 }, { P::player_octave, 3 } }, ring (1, 16, 5, 0, 0, 2), ring (2, 12, 4, 1, 4, 2), ring (3, 8, 3, 2, 7, 4), ring (4, 7, 2, 0, -7, 4) })));
        // Rings 1 and 2, with 7 and 14 steps at the same rate choice, repeat together every 14
        // steps. ringOff (4) writes id 137 as 0, so the fourth ring is off whatever it would be
        // without this row.
        t.push_back (make ("Seven Herons", player, join ({ { { P::grain_size, 80 }, { P::grain_density, 40 }, { P::grain_shape, 2 }, { P::release, 0.6f }, { P::space_mix, 0.3f }, { P::player_key, 7 }, { P::player_octave, 4 } }, ring (1, 7, 3, 0, 0, 2), ring (2, 14, 5, 2, 7, 2), ring (3, 7, 4, 1, 12, 4), ringOff (4) })));
        // 16 and 9 have no common factor, so rings 1 and 2 line up only every 144 steps.
        t.push_back (make ("Copper Rain", player, join ({ { { P::grain_size, 40 }, { P::grain_density, 70 }, { P::attack, 0 }, { P::release, 0.3f }, { P::master_tape, 0.35f }, { P::player_key, 10 }, { P::player_octave, 4 } }, ring (1, 16, 7, 0, 0, 2), ring (2, 9, 4, 0, 3, 2), ring (3, 5, 2, 1, 10, 4), ringOff (4) })));
        // Chords and a ring in one row. noteFor uses the notes of a chord when it is given one and
        // otherwise the scale, which chordsOf has set to suit the style. Rings 2 to 4 are not
        // stated.
        t.push_back (make ("Tide Clock", player, join ({ { { P::grain_size, 180 }, { P::grain_density, 24 }, { P::release, 1.5f }, { P::space_mix, 0.4f }, { P::player_key, 9 }, { P::player_octave, 4 } }, chordsOf ("tender", 1, 1, 2, 0, 58), ring (1, 16, 4, 0, 12, 2) })));
        // The call reads as 7 sparks, spin 0.9, 5 ledges, wild 0.6 and range 2. It writes no
        // euclid_on, so this row says nothing about the rings.
        t.push_back (make ("Whirl Of Grit", player, join ({ { { P::grain_size, 60 }, { P::grain_density, 70 }, { P::spray, 0.5f }, { P::release, 0.5f }, { P::player_gate, 0.4f }, { P::master_tape, 0.3f }, { P::space_mix, 0.3f }, { P::player_key, 4 }, { P::player_octave, 4 } }, remolino (7, 0.9f, 5, 0.6f, 2) })));
        t.push_back (make ("Lantern Moths", player, join ({ { { P::grain_size, 90 }, { P::grain_density, 40 }, { P::spray, 0.3f }, { P::release, 0.8f }, { P::space_mix, 0.35f }, { P::player_key, 2 }, { P::player_octave, 5 } }, remolino (4, 0.4f, 6, 0.3f, 1) })));
        // The most sparks, 9, and the fastest spin, 1.5, of the five rows that use the vortex;
        // Lantern Moths has the fewest and slowest with 4 and 0.4.
        t.push_back (make ("Orbit Of Salt", player, join ({ { { P::grain_size, 70 }, { P::grain_density, 50 }, { P::release, 0.5f }, { P::player_gate, 0.5f }, { P::space_mix, 0.3f }, { P::player_key, 6 }, { P::player_octave, 4 } }, remolino (9, 1.5f, 7, 0.2f, 3) })));
        // Chop is stated in three rows, each with a mode of its own: 2 here, 3 in Key Shards and 1
        // in Rewind Dust. Rings 3 and 4 are left unstated, where other rows switch them off with
        // ringOff.
        t.push_back (make ("Broken Ice", player, join ({ { { P::grain_size, 30 }, { P::grain_density, 80 }, { P::grain_shape, 2 }, { P::attack, 0 }, { P::release, 0.3f }, { P::player_gate, 0.35f }, { P::chop_mode, 2 }, { P::chop_slices, 4 }, { P::chop_move, 3 }, { P::player_key, 11 }, { P::player_octave, 4 } }, ring (1, 16, 6, 0, 0, 2), ring (2, 12, 5, 3, 7, 2) })));
        // The two rings differ in rate choice, 2 and 1, so their step counts of 16 and 8 cannot be
        // compared directly. ringOff covers ring 3 only.
        t.push_back (make ("Glass Splinters", player, join ({ { { P::grain_size, 25 }, { P::grain_density, 90 }, { P::attack, 0 }, { P::release, 0.25f }, { P::master_tilt, 0.7f }, { P::player_key, 4 }, { P::player_octave, 5 } }, ring (1, 16, 9, 0, 0, 2), ring (2, 8, 3, 1, 12, 1), ringOff (3) })));
        t.push_back (make ("Key Shards", player, join ({ { { P::grain_size, 50 }, { P::grain_density, 80 }, { P::attack, 0 }, { P::release, 0.2f }, { P::spray, 0.02f }, { P::player_gate, 0.7f }, { P::chop_mode, 3 }, { P::chop_slices, 5 }, { P::chop_move, 2 }, { P::player_key, 0 }, { P::player_octave, 3 } }, remolino (6, 1, 4, 0.5f, 2) })));
        // The largest raise in levelTrims, 1.2 dB or a factor of about 1.15; Seven Herons and
        // Broken Ice are the only others above 0.
        t.push_back (make ("Rewind Dust", player, join ({ { { P::grain_size, 100 }, { P::grain_density, 35 }, { P::spray, 0.2f }, { P::release, 0.6f }, { P::master_tape, 0.5f }, { P::chop_mode, 1 }, { P::chop_slices, 6 }, { P::chop_move, 4 }, { P::player_key, 8 }, { P::player_octave, 3 } }, ring (1, 16, 5, 0, 0, 2) })));
        // ringOff has two effects here: it sets euclid_on to 1 and turns ring 2 off, while no ring
        // call states the others. Taking it out would drop euclid_on as well.
        t.push_back (make ("Cathedral Of Ice", player, join ({ { { P::grain_size, 450 }, { P::grain_density, 12 }, { P::attack, 1 }, { P::release, 5 }, { P::space_mix, 0.6f }, { P::space_decay, 16 }, { P::player_key, 9 }, { P::player_octave, 3 } }, chordsOf ("emotional", 2, 2, 3, 0, 4410), ringOff (2) })));
        // The one row that joins chords, rings and sparks. Rings 1 and 2, with 12 and 16 steps at
        // one rate choice, meet again every 48 steps.
        t.push_back (make ("Midnight Loom", player, join ({ { { P::grain_size, 150 }, { P::grain_density, 28 }, { P::drift, 0.35f }, { P::release, 1.4f }, { P::echo_mix, 0.25f }, { P::echo_div, 6 }, { P::space_mix, 0.45f }, { P::player_key, 1 }, { P::player_octave, 4 } }, chordsOf ("hypnotic_coil", 1, 1, 1, 1, 2024), ring (1, 12, 5, 0, 0, 2), ring (2, 16, 3, 4, 4, 2), remolino (5, 0.6f, 4, 0.45f, 2) })));

        return t;
    }
    // clang-format on

    // Output levels (VOLUME, in dB) that bring programs towards the loudness
    // of their category, and the categories towards each other, measured on
    // one phrase (a held chord, then single notes across three octaves) on 38
    // sounds: a held chord, noise bursts on a DC offset, speech and every
    // freedesktop sound (bench/run_program_levels.sh runs the bench and the fit,
    // bench/fit_program_levels.py; its report is bench/program_levels_fit.txt).
    // On none of them does a program listed here peak above -1.1 dBFS, where the
    // output limiter would bend it, nor does a category spread wider than with
    // no levels at all (or than keeping under -1.1 dBFS asks). A program is
    // raised by at most 6 dB (VOLUME 2). The presets whose settings are given
    // in full have no level here: they play as given, and where the limiter
    // bends a loud sound's peaks under one of them, that is how they sound.
    struct LevelTrim
    {
        // Has to equal the name of a row in build exactly. An entry that matches no row is passed
        // over without a message, so renaming a preset in only one place silently loses its level.
        const char* name;
        // Relative to a gain of 1: 0 would leave the volume at 1, and negative values lower it.
        float db;
    };
    // clang-format off
    constexpr LevelTrim levelTrims[] = {
        { "Lichen Choir", -1.3f }, { "Glass Needles", -2.5f }, { "Kelp Dark", -2.9f }, { "Neblina", -1.3f },
        { "Bruma", -1.0f }, { "Rocio", -1.3f }, { "Llovizna", -2.1f }, { "Cloud Over Ice", -2.5f },
        { "White Breath", -1.1f }, { "Silver Haze", -1.9f }, { "Penumbra", -2.7f }, { "Slow Weather", -1.4f },
        { "Snow Blind", -4.0f }, { "Madrugada", -0.7f }, { "Frozen Breath", -3.6f }, { "Sereno", -3.9f },
        { "Rescoldo", -6.3f }, { "Cantera", -2.8f }, { "Glacier Floor", -5.0f }, { "Organ Of Ice", -3.0f },
        { "Lumbre", -2.9f }, { "Dusk Line", -4.3f }, { "Hollow Peak", -4.3f }, { "Underground River", -2.7f },
        { "Ceniza", -2.7f }, { "Polar Hum", -2.5f }, { "Veladora", -0.4f }, { "Lantern", -0.4f },
        { "Icicle", -0.4f }, { "Granizo", -0.6f }, { "Stone Bell", -0.1f }, { "Little Frost", -0.3f },
        { "Dry Reed", -1.3f }, { "Glass Step", -0.4f }, { "Night Spark", -0.4f }, { "Brasa", -0.3f },
        { "Snow Harp", -0.3f }, { "Cold Coin", -0.4f }, { "Warm Ice", -1.0f }, { "Soft Mallet", -3.6f },
        { "Wide Breath", -1.0f }, { "Hollow Flute", -0.2f }, { "Octave Snow", -1.5f }, { "Dim Room Keys", -3.5f },
        { "Choir Of One", -0.6f }, { "Faint Bells", -0.4f }, { "Alba", -1.5f }, { "Paper Moth", -3.4f },
        { "Salitre", -3.2f }, { "Crushed Ice", -4.4f }, { "Barro", -5.3f }, { "Static Field", -2.1f },
        { "Splinters", -2.0f }, { "Ash Fall", -3.5f }, { "Cracked Lacquer", -4.6f }, { "Insect Choir", -5.2f },
        { "Under The Ice", -2.5f }, { "Rust Wind", -4.8f }, { "Bone Dust", -3.7f }, { "Chalk", -4.1f },
        { "Ritual", -3.4f }, { "Long Shadow", -5.0f }, { "Tidal Hum", -2.8f }, { "Desvelo", -1.8f },
        { "Pulse Of Ice", -1.9f }, { "Breathing Wall", -2.3f }, { "Scattered Light", -2.7f }, { "Remolino", -1.9f },
        { "Slow Turn", -3.1f }, { "Stutter Snow", -1.8f }, { "Weather Vane", -1.5f }, { "Ocaso", -3.0f },
        { "Sea Smoke", -1.2f }, { "Tide Line", -1.4f }, { "Stone To Stone", -1.9f }, { "Wandering Shore", -3.1f },
        { "Dark To Bright", -1.6f }, { "Soft To Hard", -0.5f }, { "Circling Gull", -1.6f }, { "Every Beat A Stone", -3.1f },
        { "Driftline Drone", -1.7f }, { "Polvareda", -1.4f }, { "Folded Ice", -2.6f }, { "Phased Aurora", -1.0f },
        { "Jet Over Water", -1.2f }, { "Chorus Of Wells", -0.5f }, { "Bell Metal", -0.9f }, { "Shifted Frost", -1.0f },
        { "Resin Room", -1.1f }, { "Tape Halt", -2.1f }, { "Swept Night", -3.5f }, { "Grit And Glass", -1.9f },
        { "Second Room", -1.7f }, { "Echo In The Slot", -2.7f }, { "Left And Right", -0.9f }, { "Dust Devil", -3.9f },
        { "Resolana", -3.0f }, { "Dry Plain", -4.1f }, { "Hot Wind Cold Wall", -3.2f }, { "Adobe", -3.5f },
        { "Grit Choir", -2.4f }, { "Swirl Of Sparks", -2.0f }, { "Remolino Lento", -1.4f }, { "Mirage", -2.7f },
        { "Whispering Wall", -0.7f }, { "Grain Tongue", -0.9f }, { "Low Oracle", -0.2f }, { "Small Spirits", -0.3f },
        { "Hard Frost", -1.5f }, { "Long Vowels", -3.5f }, { "Voice In The Dust", -0.5f }, { "Night Radio", -2.0f },
        { "Frozen Word", -2.1f }, { "Speaking Stone", -1.6f }, { "Glacier Speech", -0.1f }, { "Sound Says Snow", -0.8f },
        { "Half Voice", -0.8f }, { "Ice Organ", -4.9f }, { "Night Ferry", -4.2f }, { "Brass Moths", -5.5f },
        { "Lantern Procession", -5.5f }, { "Abyss Choir", -3.3f }, { "Seven Herons", 0.2f }, { "Copper Rain", -0.3f },
        { "Tide Clock", -4.9f }, { "Lantern Moths", -0.9f }, { "Orbit Of Salt", -4.9f }, { "Broken Ice", 0.7f },
        { "Glass Splinters", -2.0f }, { "Rewind Dust", 1.2f }, { "Cathedral Of Ice", -3.6f },
    };
    // clang-format on

    std::vector<Preset> withLevelTrims (std::vector<Preset> table)
    {
        // Each of the 131 entries is compared with all 150 rows, which is cheap enough for
        // something done once. -6.3 dB becomes 10 to the power -0.315, about 0.48. No row in build
        // states master_volume, so the pair appended here is the only one in its row as long as no
        // name is listed twice.
        for (const auto& trim : levelTrims)
            for (auto& preset : table)
                if (preset.name == trim.name)
                    preset.values.emplace_back (P::master_volume, std::pow (10.0f, trim.db / 20.0f));
        return table;
    }
} // namespace

// Callers get a reference to the one list, not a copy. It is const and not changed after it is
// built, so references to its rows stay valid until static objects are destroyed at exit.
const std::vector<Preset>& getFactoryPresets()
{
    // Built on the first call, and the language makes other threads that arrive during that call
    // wait. That call allocates memory for every row, so the first use should not fall on the
    // audio thread.
    static const std::vector<Preset> presets = withLevelTrims (build());
    return presets;
}
} // namespace vell::brisanca
