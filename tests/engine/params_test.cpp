/*
 * Pins the parameter table by comparing it with values written out again here. One list of ids is
 * expanded into pairs of enumerator and spelling, and the rows from specs() are held against it;
 * later tests hold the ranges, the default values, the choice lists and the beat tables against
 * those rows. Rows are reached through row() by enumerator or by an offset from one, so the order
 * that the first test proves is what gives the others their meaning. A deliberate change to a row
 * usually has to be repeated here, since the expected numbers are literals.
 */
#include "engine/BrisancaParams.h"

#include "padgen/Modes.h"
#include "padgen/Styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace vell::brisanca;

namespace
{
// Every parameter id in row order, written once here so that a row moved,
// renamed or dropped in the table shows up against the enumerators.
#define VELL_PARAM_IDS \
    X (root_key) X (position) X (scan) X (spray) X (freeze) X (grain_size) \
    X (grain_density) X (grain_pitch) X (grain_scatter) X (grain_interval) X (grain_loose) X (grain_spread) \
    X (grain_reverse) X (grain_shape) X (attack) X (release) X (drift) X (hold) \
    X (level) X (capture_length) X (input_gain) X (ramp_shape) X (ramp_rate) X (dip1_on) \
    X (dip1_depth) X (dip2_on) X (dip2_depth) X (dip3_on) X (dip3_depth) X (dip4_on) \
    X (dip4_depth) X (dip5_on) X (dip5_depth) X (dip6_on) X (dip6_depth) X (dip7_on) \
    X (dip7_depth) X (dip8_on) X (dip8_depth) X (dip9_on) X (dip9_depth) X (dip10_on) \
    X (dip10_depth) X (dip11_on) X (dip11_depth) X (dip12_on) X (dip12_depth) X (dip13_on) \
    X (dip13_depth) X (dip14_on) X (dip14_depth) X (dip15_on) X (dip15_depth) X (dip16_on) \
    X (dip16_depth) X (echo_mix) X (echo_div) X (echo_feedback) X (echo_tone) X (echo_wow) \
    X (space_mix) X (space_size) X (space_decay) X (space_damp) X (master_glue) X (master_tape) \
    X (master_tilt) X (master_volume) X (dip17_on) X (dip17_depth) X (dip18_on) X (dip18_depth) \
    X (current) X (shore_x) X (shore_y) X (fx1_type) X (fx1_a) X (fx1_b) \
    X (fx1_mix) X (fx2_type) X (fx2_a) X (fx2_b) X (fx2_mix) X (voc_mix) \
    X (voc_modulator) X (voc_carrier) X (voc_bands) X (voc_formant) X (voc_attack) X (voc_release) \
    X (voc_sibilance) X (voc_emphasis) X (voc_detune) X (velocity) X (start) X (end) \
    X (player_key) X (player_scale) X (player_octave) X (player_gate) X (player_human) X (player_run) \
    X (chords_on) X (chord_style) X (chord_voicing) X (chord_size) X (chord_length) X (chord_count) \
    X (chord_seed) X (chord_bright) X (chord_tension) X (chord_mystery) X (chord_melancholy) X (chord_borrow) \
    X (chord_strum) X (chord_bass) X (chord_melody) X (euclid_on) X (euclid_chance) X (euc1_on) \
    X (euc1_steps) X (euc1_pulses) X (euc1_rotate) X (euc1_note) X (euc1_rate) X (euc2_on) \
    X (euc2_steps) X (euc2_pulses) X (euc2_rotate) X (euc2_note) X (euc2_rate) X (euc3_on) \
    X (euc3_steps) X (euc3_pulses) X (euc3_rotate) X (euc3_note) X (euc3_rate) X (euc4_on) \
    X (euc4_steps) X (euc4_pulses) X (euc4_rotate) X (euc4_note) X (euc4_rate) X (remolino_on) \
    X (rem_sparks) X (rem_spin) X (rem_gates) X (rem_wild) X (rem_range) X (chop_mode) \
    X (chop_slices) X (chop_move) X (take_sync) X (take_bars) X (input_channels) X (bend_range) \
    X (wheel_target) X (voice_mode) X (glide) X (tune) X (decay) X (sustain) \
    X (read) X (play_mode) X (loop_on) X (loop_start) X (loop_fade) X (reverse) \
    X (warp_on) X (warp_mode) X (warp_bars) X (echo_type) X (space_type) X (echo_on) \
    X (space_on) X (fx1_on) X (fx2_on) X (voc_on)

// Pairs an enumerator's value with its spelling. Both come from the same X entry, so within this
// list they cannot drift apart.
struct IdRow
{
    int index;
    const char* id;
};

// X (scan) becomes { P::scan, "scan" }. An id without an enumerator does not compile, and one that
// moved in the enum gets an index that differs from its place in the array.
#define X(name) { P::name, #name },
const IdRow idRows[] { VELL_PARAM_IDS };
#undef X

// There is no bounds check, so the index must be an enumerator or lie between 0 and numParams - 1.
// The reference points into the table itself, not into a copy.
const ParamSpec& row (int index)
{
    return specs()[(size_t) index];
}

// The escaped bytes are the sign in UTF-8, so the result does not depend on the encoding of this
// source file. plusMinus (7) gives the sign followed by 7.
juce::String plusMinus (int n)
{
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + juce::String (n);
}
} // namespace

TEST (ParamTable, RowsSpellTheirEnumeratorsInOrder)
{
    // These are asserts and not expects because the loop below indexes both arrays up to numParams
    // and would run past the end of a shorter one.
    ASSERT_EQ (specs().size(), (size_t) numParams);
    ASSERT_EQ (std::size (idRows), (size_t) numParams);

    std::set<juce::String> seen;
    for (int i = 0; i < numParams; ++i)
    {
        // The place in the list must equal the enumerator's value, and the row at that place must
        // carry the same spelling. Together the two checks tie list, enum and table to one order.
        EXPECT_EQ (idRows[i].index, i) << idRows[i].id;
        EXPECT_EQ (row (i).id, juce::String (idRows[i].id)) << "row " << i;
        // insert() returns a pair whose second member is false when the id was already in the set,
        // which is how a duplicate shows.
        EXPECT_TRUE (seen.insert (row (i).id).second) << "duplicate id " << row (i).id;
        // containsOnly() is also true for an empty string, but the comparison with the listed id
        // has already ruled that out.
        EXPECT_TRUE (row (i).id.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789_")) << row (i).id;
        EXPECT_TRUE (row (i).name.isNotEmpty()) << row (i).id;
    }
}

TEST (ParamTable, KindCountsAndChoiceBounds)
{
    // One counter for each kind, indexed by the kind's own value. The two asserts in the loop end
    // the test before an unknown kind could write outside the array.
    int counts[4] {};
    for (const auto& spec : specs())
    {
        ASSERT_GE (spec.kind, 0);
        ASSERT_LE (spec.kind, 3);
        ++counts[spec.kind];

        // Strictly less, because turning a value into a 0 to 1 proportion divides by the width of
        // the range, which must not be zero.
        EXPECT_LT (spec.min, spec.max) << spec.id;
        EXPECT_GE (spec.defaultValue, spec.min) << spec.id;
        EXPECT_LE (spec.defaultValue, spec.max) << spec.id;

        if (spec.kind == ParamKind::choice)
        {
            EXPECT_EQ (spec.min, 0.0f) << spec.id;
            // The value of a choice row is an index into its list, so the maximum is the last
            // index: 33 styles give 32.
            EXPECT_EQ (spec.max, (float) (spec.choices.size() - 1)) << spec.id;
            EXPECT_EQ (spec.unit, juce::String()) << spec.id;
        }
        else
        {
            EXPECT_TRUE (spec.choices.isEmpty()) << spec.id;
        }

        if (spec.kind == ParamKind::toggle)
        {
            EXPECT_EQ (spec.min, 0.0f) << spec.id;
            EXPECT_EQ (spec.max, 1.0f) << spec.id;
        }

        // The accepted spellings of a unit. A row with a new unit fails until the unit is added to
        // this list as well.
        static const juce::StringArray units { "", "ms", "/s", "x", "st", "ct", "s", "dB", "/bar", "oct" };
        EXPECT_TRUE (units.contains (spec.unit)) << spec.id << " " << spec.unit;
    }

    // The four counts add up to 178, one for each row. Adding a row changes one of them, and
    // turning a row into another kind changes two.
    EXPECT_EQ (counts[ParamKind::continuous], 79);
    EXPECT_EQ (counts[ParamKind::integer], 23);
    EXPECT_EQ (counts[ParamKind::toggle], 39);
    EXPECT_EQ (counts[ParamKind::choice], 37);

    EXPECT_EQ (row (P::player_scale).max, 14.0f);
    EXPECT_EQ (row (P::chord_style).max, 32.0f);
    EXPECT_EQ (row (P::fx1_type).max, 15.0f);
    EXPECT_EQ (row (P::fx2_type).max, 15.0f);
    EXPECT_EQ (row (P::bend_range).max, 7.0f);
}

TEST (ParamTable, SkewedRowsPutTheirCentreAtHalfway)
{
    struct Case
    {
        int index;
        float centre;
        // The exponent put on the linear proportion: 1 leaves the range linear, and a value below
        // 1 gives more of the travel to the low end.
        float skew;
    };
    // The skew follows from the centre as log (0.5) / log (fraction), where fraction is the
    // centre's linear place in the range. For grain_size that is (120 - 5) / (1000 - 5) = 0.1156,
    // which gives 0.3212. A skew of one third means that the centre lies at an eighth of the
    // range, since 0.5 cubed is 0.125.
    const Case cases[] {
        { P::grain_size, 120.0f, 0.3212f },   { P::grain_density, 20.0f, 0.3778f }, { P::grain_scatter, 150.0f, 1.0f / 3.0f },
        { P::attack, 0.5f, 0.2314f },         { P::release, 1.5f, 0.2670f },        { P::space_decay, 4.0f, 0.3366f },
        { P::voc_attack, 8.0f, 0.2681f },     { P::voc_release, 120.0f, 0.3155f },  { P::rem_spin, 0.5f, 0.3191f },
        { P::glide, 0.25f, 1.0f / 3.0f },     { P::decay, 0.6f, 0.2457f },
    };

    for (const auto& c : cases)
    {
        const auto& range = getRange (c.index);
        EXPECT_NEAR (range.skew, c.skew, 1.0e-4f) << row (c.index).id;
        // The tolerance grows with the centre, so 120 may be off by 0.0012 but 0.25 only by
        // 0.0000025.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.centre, c.centre * 1.0e-5f) << row (c.index).id;
        EXPECT_NEAR (range.convertTo0to1 (c.centre), 0.5f, 1.0e-5f) << row (c.index).id;
        // An interval of 0 turns snapping off, so the continuous value is kept as it is.
        EXPECT_EQ (range.interval, 0.0f) << row (c.index).id;
        // A symmetric skew bends both halves around the middle of the range, so halfway would give
        // that middle whatever the skew was, and not the centre listed here.
        EXPECT_FALSE (range.symmetricSkew) << row (c.index).id;
    }

    // These eleven are the only skewed rows: everything else is linear,
    // including bipolar rows centred at 0 and master_volume centred at 1.
    int skewed = 0;
    for (int i = 0; i < numParams; ++i)
        if (getRange (i).skew != 1.0f)
            ++skewed;
    // A further skewed row fails here until it gets a case of its own above, with its centre and
    // skew.
    EXPECT_EQ (skewed, (int) std::size (cases));

    EXPECT_NEAR (getRange (P::scan).convertFrom0to1 (0.5f), 0.0f, 1.0e-6f);
    EXPECT_EQ (getRange (P::master_volume).skew, 1.0f);
    // The row is linear from 0 to 2, so a quarter of the way is 0.5.
    EXPECT_NEAR (getRange (P::master_volume).convertFrom0to1 (0.25f), 0.5f, 1.0e-6f);
    // A skew bends the path between the limits but leaves the limits where they are, so 0 and 1
    // still give 5 and 1000.
    EXPECT_NEAR (getRange (P::grain_size).convertFrom0to1 (0.0f), 5.0f, 1.0e-4f);
    EXPECT_NEAR (getRange (P::grain_size).convertFrom0to1 (1.0f), 1000.0f, 1.0e-3f);
}

TEST (ParamTable, RangesFollowTheirRows)
{
    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = row (i);
        const auto& range = getRange (i);
        EXPECT_EQ (range.start, spec.min) << spec.id;
        EXPECT_EQ (range.end, spec.max) << spec.id;

        // Integers, toggles and choices hold whole numbers, so their ranges must step by 1 and
        // stay linear.
        if (spec.kind != ParamKind::continuous)
        {
            EXPECT_EQ (range.interval, 1.0f) << spec.id;
            EXPECT_EQ (range.skew, 1.0f) << spec.id;
            // These proportions mostly fall between two steps. On bend_range, which runs from 0 to
            // 7, 0.37 gives 2.59 and snaps to 3.
            for (float p : { 0.13f, 0.37f, 0.5f, 0.81f })
            {
                const float v = range.snapToLegalValue (range.convertFrom0to1 (p));
                EXPECT_EQ (v, std::round (v)) << spec.id << " at " << p;
            }
        }
    }

    // The same object every time: readers on the audio thread keep references.
    EXPECT_EQ (&getRange (P::grain_size), &getRange (P::grain_size));
    // The table must stay put too, because row() hands out references into it.
    EXPECT_EQ (&specs(), &specs());
}

TEST (ParamTable, DipRowsAreGeneratedWithSeventeenAndEighteenAfterTheMaster)
{
    // Checked while compiling, so dipSwitchRow must stay constexpr. Both ends of each block are
    // tested because 17 and 18 do not follow 16 directly: the echo, space and master rows lie
    // between them.
    static_assert (dipSwitchRow (1) == P::dip1_on && dipSwitchRow (16) == P::dip16_on);
    static_assert (dipSwitchRow (17) == P::dip17_on && dipSwitchRow (18) == P::dip18_on);

    // Entry n - 1 belongs to DIP n. The targets are given as ids and not as enumerators, so a
    // failure prints the name of the parameter that was hit.
    const char* targetIds[18] { "position",     "scan",      "spray",       "grain_size",    "grain_density", "grain_pitch",
                                "grain_scatter", "grain_loose", "grain_spread", "grain_reverse", "drift",         "level",
                                "echo_mix",      "echo_feedback", "space_mix",  "master_tilt",   "shore_x",       "shore_y" };

    for (int n = 1; n <= 18; ++n)
    {
        const int toggleIndex = dipSwitchRow (n);
        const auto& on = row (toggleIndex);
        // A switch's depth is the row right after its toggle, in both blocks. Nothing may be
        // inserted between the two.
        const auto& depth = row (toggleIndex + 1);
        const auto number = juce::String (n);

        EXPECT_EQ (on.id, "dip" + number + "_on");
        EXPECT_EQ (on.name, "DIP " + number + " " + dipNames[n - 1]);
        EXPECT_EQ (on.kind, (int) ParamKind::toggle);
        EXPECT_EQ (on.defaultValue, 0.0f);

        EXPECT_EQ (depth.id, "dip" + number + "_depth");
        EXPECT_EQ (depth.name, "DIP " + number + " Depth");
        EXPECT_EQ (depth.kind, (int) ParamKind::continuous);
        EXPECT_EQ (depth.min, -1.0f);
        EXPECT_EQ (depth.max, 1.0f);
        EXPECT_EQ (depth.defaultValue, 0.5f);
        EXPECT_EQ (depth.unit, juce::String());

        EXPECT_EQ (row (dipTargets[n - 1]).id, juce::String (targetIds[n - 1])) << "DIP " << n;
    }

    // 23 rows come before the first switch, then 32 for switches 1 to 16, 5 for the echo, 4 for
    // the space and 4 for the master, which makes 68.
    EXPECT_EQ (P::dip17_on, 68);
    EXPECT_EQ (P::dip18_depth, 71);
    EXPECT_EQ (row (68).id, "dip17_on");
    EXPECT_EQ (row (71).id, "dip18_depth");
    EXPECT_EQ (row (P::dip4_on).name, "DIP 4 SIZE");
    EXPECT_EQ (row (P::dip4_depth).name, "DIP 4 Depth");
    EXPECT_EQ (row (P::dip17_on).name, "DIP 17 SHORE X");
}

TEST (ParamTable, FxAndRingRowsAreGenerated)
{
    for (int k = 0; k < 2; ++k)
    {
        // The other rows of a unit are found by their offset from its type row: A at 1, B at 2 and
        // Mix at 3.
        const int base = k == 0 ? (int) P::fx1_type : (int) P::fx2_type;
        const auto number = juce::String (k + 1);
        EXPECT_EQ (row (base).name, "FX " + number + " Type");
        // StringArray returns an empty string for an index out of range, so with a list that is
        // too short the next two checks fail without reading past its end.
        EXPECT_EQ (row (base).choices.size(), 16);
        EXPECT_EQ (row (base).choices[10], "TAPE STOP");
        EXPECT_EQ (row (base).choices[15], "DJ FILTER");
        EXPECT_EQ (row (base + 1).name, "FX " + number + " A");
        EXPECT_EQ (row (base + 2).name, "FX " + number + " B");
        EXPECT_EQ (row (base + 3).name, "FX " + number + " Mix");
        EXPECT_EQ (row (base + 1).defaultValue, 0.5f);
        EXPECT_EQ (row (base + 2).defaultValue, 0.5f);
        EXPECT_EQ (row (base + 3).defaultValue, 1.0f);
    }

    // A ring is six rows in a line, and each is found by its offset from the row that turns the
    // ring on.
    struct Ring
    {
        int on;
        const char* letter;
        float defaults[6]; // on, steps, pulses, rotate, note, rate
    };
    // The last default is an index into euclidRateNames and not a length in beats.
    const Ring rings[] {
        { P::euc1_on, "A", { 1, 16, 5, 0, 0, 2 } },
        { P::euc2_on, "B", { 1, 12, 4, 0, 2, 2 } },
        { P::euc3_on, "C", { 0, 8, 3, 0, 4, 4 } },
        { P::euc4_on, "D", { 0, 7, 2, 0, 7, 4 } },
    };
    const char* suffixes[6] { "", " Steps", " Pulses", " Rotate", " Note", " Rate" };
    // There are limits for the first five rows only. The sixth is a choice row whose range follows
    // from its list, and that list is compared as a whole after the inner loop.
    const float mins[5] { 0, 1, 0, 0, -14 };
    const float maxs[5] { 1, 32, 32, 31, 14 };

    for (const auto& ring : rings)
    {
        for (int j = 0; j < 6; ++j)
        {
            const auto& spec = row (ring.on + j);
            EXPECT_EQ (spec.name, juce::String ("Ring ") + ring.letter + suffixes[j]);
            EXPECT_EQ (spec.defaultValue, ring.defaults[j]) << spec.id;
            if (j < 5)
            {
                EXPECT_EQ (spec.min, mins[j]) << spec.id;
                EXPECT_EQ (spec.max, maxs[j]) << spec.id;
            }
        }
        EXPECT_EQ (row (ring.on + 5).choices, euclidRateNames);
    }
    EXPECT_EQ (row (P::euc3_rotate).name, "Ring C Rotate");
}

TEST (ParamTable, ChoiceNamesAreUpperCaseIncludingModesAndStyles)
{
    const auto& scale = row (P::player_scale).choices;
    // Choice values are indexes, so the length is pinned together with entries at the start, in
    // the middle and at the end. A mode inserted in between would shift the meaning of the values
    // after it.
    ASSERT_EQ (scale.size(), (int) padgen::modes().size());
    EXPECT_EQ (scale[0], "MAJOR (IONIAN)");
    EXPECT_EQ (scale[5], "MINOR (AEOLIAN)");
    EXPECT_EQ (scale[14], "ENIGMATIC");

    const auto& style = row (P::chord_style).choices;
    ASSERT_EQ (style.size(), (int) padgen::styles().size());
    EXPECT_EQ (style[0], "BALANCED");
    EXPECT_EQ (style[1], "AMBIENT");
    EXPECT_EQ (style[2], "OFF-AXIS");
    EXPECT_EQ (style[32], "SUNSHINE");

    // toUpperCase() leaves digits and signs alone, so a name such as 1/4D passes while one
    // lower-case letter is enough to fail.
    for (const auto& spec : specs())
        for (const auto& choice : spec.choices)
            EXPECT_EQ (choice, choice.toUpperCase()) << spec.id;

    const auto& bend = row (P::bend_range).choices;
    ASSERT_EQ (bend.size(), 8);
    // The steps are uneven, so the parameter's value is not the number of semitones: value 5 means
    // 7 and value 7 means 24.
    const int semitones[] { 0, 1, 2, 3, 5, 7, 12, 24 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (bend[i], plusMinus (semitones[i]));
    // Compared once as raw bytes, since plusMinus() builds its text the same way and would share a
    // wrong encoding. The literal is split because a hex escape takes in every hex digit after it
    // and would swallow the 0.
    EXPECT_EQ (std::string (bend[0].toRawUTF8()), std::string ("\xc2\xb1" "0"));
}

TEST (ParamTable, DefaultsAndLimits)
{
    struct Case
    {
        int index;
        float defaultValue;
        const char* choice; // the default's choice name, for choice rows
    };
    // For choice rows the default is an index, and the name is checked with it, so reordering a
    // list cannot quietly change what the default means. For take_bars, 2 is the third entry, "4
    // BARS".
    const Case cases[] {
        { P::voc_carrier, 1, "SYNTH" },   { P::player_key, 9, "A" },     { P::player_scale, 5, "MINOR (AEOLIAN)" },
        { P::chord_style, 1, "AMBIENT" }, { P::echo_div, 6, "1/4D" },    { P::chop_slices, 4, "8" },
        { P::ramp_rate, 4, "1 BAR" },     { P::capture_length, 1, "4 S" }, { P::take_bars, 2, "4 BARS" },
        { P::chop_move, 2, "1X" },        { P::chord_length, 2, "2 BARS" }, { P::wheel_target, 1, "SPRAY" },
        { P::echo_on, 1, nullptr },       { P::space_on, 1, nullptr },   { P::fx1_on, 1, nullptr },
        { P::fx2_on, 1, nullptr },        { P::voc_on, 1, nullptr },     { P::echo_mix, 0, nullptr },
        { P::voc_mix, 0, nullptr },       { P::space_mix, 0.25f, nullptr }, { P::master_volume, 1, nullptr },
        { P::root_key, 60, nullptr },     { P::grain_size, 140, nullptr }, { P::position, 0.3f, nullptr },
        { P::chord_seed, 1, nullptr },
    };

    // defaultValues() gives an array of its own in row order. It is held against the literals
    // first and then, in the loop below, against each row of the table.
    const auto values = defaultValues();
    for (const auto& c : cases)
    {
        const auto& spec = row (c.index);
        EXPECT_EQ (spec.defaultValue, c.defaultValue) << spec.id;
        EXPECT_EQ (values[(size_t) c.index], c.defaultValue) << spec.id;
        if (c.choice != nullptr)
        {
            EXPECT_EQ (spec.choices[(int) spec.defaultValue], juce::String (c.choice)) << spec.id;
        }
    }

    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (values[(size_t) i], row (i).defaultValue) << row (i).id;

    // Limits that are easily taken for 1: feedback may go slightly above it, while the start of
    // the loop stays below it.
    EXPECT_EQ (row (P::echo_feedback).max, 1.05f);
    EXPECT_EQ (row (P::loop_start).max, 0.95f);
    EXPECT_EQ (row (P::loop_fade).max, 0.5f);
    EXPECT_EQ (row (P::master_volume).max, 2.0f);

    // Display names need not be unique.
    EXPECT_EQ (row (P::grain_reverse).name, "Reverse");
    EXPECT_EQ (row (P::reverse).name, "Reverse");
}

TEST (ParamTable, ValueTablesMatchTheirChoiceLists)
{
    // Names and values are parallel arrays under one index. An entry missing from either would
    // pair the names after it with the wrong values.
    EXPECT_EQ ((int) std::size (rampBeats), rampNames.size());
    EXPECT_EQ ((int) std::size (echoBeats), echoNames.size());
    EXPECT_EQ ((int) std::size (euclidRateBeats), euclidRateNames.size());
    EXPECT_EQ ((int) std::size (chordBars), chordLengthNames.size());
    EXPECT_EQ ((int) std::size (chordCounts), chordCountNames.size());
    EXPECT_EQ ((int) std::size (chopSliceCounts), chopSliceNames.size());
    EXPECT_EQ ((int) std::size (chopSpeeds), chopMoveNames.size());
    EXPECT_EQ ((int) std::size (takeBarCounts), takeBarNames.size());
    EXPECT_EQ ((int) std::size (captureSeconds), captureNames.size());

    // Rows that use a shared list carry exactly that list.
    EXPECT_EQ (row (P::capture_length).choices, captureNames);
    EXPECT_EQ (row (P::ramp_rate).choices, rampNames);
    EXPECT_EQ (row (P::echo_div).choices, echoNames);
    EXPECT_EQ (row (P::chord_length).choices, chordLengthNames);
    EXPECT_EQ (row (P::chord_count).choices, chordCountNames);
    EXPECT_EQ (row (P::chop_slices).choices, chopSliceNames);
    EXPECT_EQ (row (P::chop_move).choices, chopMoveNames);
    EXPECT_EQ (row (P::take_bars).choices, takeBarNames);

    // Names that are numbers say the same as the values behind them.
    for (int i = 0; i < chopSliceNames.size(); ++i)
        EXPECT_EQ (chopSliceNames[i].getIntValue(), chopSliceCounts[i]);
    // getIntValue() reads the leading digits and stops at the space, so "4 BARS" gives 4, which
    // must be takeBarCounts[2].
    for (int i = 0; i < takeBarNames.size(); ++i)
        EXPECT_EQ (takeBarNames[i].getIntValue(), takeBarCounts[i]);
    for (int i = 0; i < captureNames.size(); ++i)
        EXPECT_EQ (captureNames[i].getDoubleValue(), captureSeconds[i]);
    for (int i = 0; i < chordCountNames.size(); ++i)
        EXPECT_EQ (chordCountNames[i].getIntValue(), chordCounts[i]);

    // Thirds have no exact binary form, so the entries must be full doubles. One stored as a float
    // or typed as 0.333 would not compare equal.
    EXPECT_EQ (echoBeats[1], 1.0 / 3.0);
    EXPECT_EQ (echoBeats[4], 2.0 / 3.0);
    EXPECT_EQ (euclidRateBeats[1], 1.0 / 6.0);
    EXPECT_EQ (chopSpeeds[4], -1.0);
    // A beat is a quarter note here, so a bar counts 4 and a dotted quarter 1.5.
    EXPECT_EQ (rampBeats[4], 4.0);        // "1 BAR"
    EXPECT_EQ (echoBeats[6], 1.5);        // "1/4D"
    EXPECT_EQ (euclidRateBeats[7], 4.0);  // "1 BAR"
}
