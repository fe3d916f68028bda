// The factory preset table, the host's program list and loading a preset as
// one undo step that keeps the user's setup.

#include "processor/FactoryPresets.h"
#include "tests/ClockedProcessor.h"
#include "tests/TestSounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace vell::brisanca;
using vell::testkit::ClockedProcessor;

namespace
{
// A preset lists only some rows, and a row it leaves out stands for the default. Laying the pairs
// over the defaults in order gives the full settings, with the later pair winning if a row is
// repeated.
std::array<float, numParams> resolved (const Preset& preset)
{
    auto values = defaultValues();
    for (const auto& [row, value] : preset.values)
        values[(size_t) row] = value;
    return values;
}

// Tells which rows a preset lists, whatever their values. The resolved array can't show that,
// since a row listed at its default looks the same there as one left out.
std::set<int> rowsSet (const Preset& preset)
{
    std::set<int> rows;
    for (const auto& pair : preset.values)
        rows.insert (pair.first);
    return rows;
}

// Reads the plain value, in the row's own units. It has been through the 0 to 1 range and back, so
// some tests below compare with a tolerance.
float value (VellBrisancaProcessor& p, int row)
{
    return p.rawValues[(size_t) row]->load();
}

// Takes a plain value and converts it to the 0 to 1 range that the parameter expects, so a test
// can write 48 for a key.
void set (VellBrisancaProcessor& p, int row, float plain)
{
    auto* param = p.params[(size_t) row];
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

// Gives -1 for an unknown name. Callers use the result as an index at once, so the name must match
// the table exactly, capitals included.
int indexOf (const juce::String& name)
{
    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return (int) i;
    return -1;
}
} // namespace

TEST (FactoryPresets, TableHasItsCategoriesInOrderAndEveryRowInRange)
{
    const auto& presets = getFactoryPresets();
    // Stops the test here if the count is off, because the loops below index the table up to 149.
    ASSERT_EQ (presets.size(), 150u);

    // First and last preset of each category.
    const std::vector<std::tuple<int, int, const char*, const char*, const char*>> categories {
        { 0, 0, "INIT", "INIT", "INIT" },
        { 1, 15, "CLOUD", "First Snow", "Madrugada" },
        { 16, 30, "DRONE", "Still Water", "Veladora" },
        { 31, 42, "PLUCK", "Driftwood", "Cold Coin" },
        { 43, 52, "KEYS", "Sung Glass", "Alba" },
        { 53, 66, "TEXTURE", "Iron Rain", "Chalk" },
        { 67, 80, "MOTION", "Rising Tide", "Sea Smoke" },
        { 81, 90, "SHORE WIND", "Beachcomber", "Polvareda" },
        { 91, 104, "FX", "Burnt Snow", "Left And Right" },
        { 105, 114, "BRISANCA", "Brisanca", "Mirage" },
        { 115, 130, "VOCODER", "Choir Of Ice", "Half Voice" },
        { 131, 149, "PLAYER", "Slow Thaw", "Midnight Loom" },
    };
    // The ranges meet end to end from 0 to 149, so each preset has its category checked exactly
    // once. Adding or moving a preset shifts the numbers after it, and the ranges here have to
    // follow.
    for (const auto& [first, last, category, firstName, lastName] : categories)
    {
        EXPECT_EQ (presets[(size_t) first].name, firstName);
        EXPECT_EQ (presets[(size_t) last].name, lastName);
        for (int i = first; i <= last; ++i)
        {
            EXPECT_EQ (presets[(size_t) i].category, category) << presets[(size_t) i].name;
        }
    }

    std::set<juce::String> names;
    // Holds whole resolved arrays, so two presets that list different rows but end in the same
    // settings still count as duplicates.
    std::set<std::vector<float>> settings;
    for (const auto& preset : presets)
    {
        EXPECT_TRUE (names.insert (preset.name).second) << preset.name;
        const auto values = resolved (preset);
        EXPECT_TRUE (settings.insert ({ values.begin(), values.end() }).second) << "same settings: " << preset.name;

        for (const auto& [row, plain] : preset.values)
        {
            // Must be an ASSERT: the next line uses the row as an index into the specs.
            ASSERT_TRUE (row >= 0 && row < numParams) << preset.name;
            const auto& spec = specs()[(size_t) row];
            EXPECT_TRUE (plain >= spec.min && plain <= spec.max) << preset.name << " " << spec.id;
            // Loading leaves the user's own values in these rows, so no preset may list one, not
            // even at its default.
            for (int kept : keptRows)
            {
                EXPECT_NE (row, kept) << preset.name;
            }
            // Other presets leave the player as the user set it when they load, so they may not
            // carry any row from the player's range.
            if (preset.category != "PLAYER")
            {
                EXPECT_FALSE (row >= firstPlayerRow && row <= lastPlayerRow) << preset.name << " " << spec.id;
            }
        }
    }
}

// Works from two views of each preset: the listed rows show that a setting was written out, the
// resolved values show what it amounts to. A row listed at the wrong value passes the first check
// and fails the second.
TEST (FactoryPresets, EveryPresetSetsWhatItsCategoryAlwaysSets)
{
    const std::map<juce::String, std::vector<int>> always {
        { "CLOUD", { P::grain_size, P::grain_density, P::space_mix } },
        { "DRONE", { P::hold, P::grain_size, P::grain_density, P::space_mix } },
        { "PLUCK", { P::grain_size, P::grain_density, P::grain_shape, P::release } },
        { "KEYS", { P::grain_size, P::grain_density, P::release, P::space_mix } },
        { "TEXTURE", { P::grain_size, P::grain_density } },
        { "MOTION", { P::grain_size, P::grain_density, P::ramp_shape, P::ramp_rate } },
        { "SHORE WIND", { P::grain_size, P::grain_density, P::ramp_shape, P::ramp_rate } },
        { "FX", { P::grain_size, P::grain_density } },
        { "BRISANCA", { P::grain_size, P::grain_density } },
        { "VOCODER", { P::voc_mix, P::voc_modulator, P::voc_carrier, P::voc_bands, P::voc_release } },
        { "PLAYER", { P::player_key, P::player_octave, P::grain_size, P::grain_density, P::release } },
    };

    int fxWithoutInsert = 0;
    for (const auto& preset : getFactoryPresets())
    {
        const auto rows = rowsSet (preset);
        const auto values = resolved (preset);
        // INIT has no entry in the map, so it has to leave the loop before the lookup below.
        if (preset.category == "INIT")
        {
            EXPECT_TRUE (rows.empty());
            continue;
        }
        // at() throws for a category missing from the map, so a new category needs its entry here
        // as well as in the table test.
        for (int row : always.at (preset.category))
        {
            EXPECT_EQ (rows.count (row), 1u) << preset.name << " " << specs()[(size_t) row].id;
        }

        // The map only demands that HOLD is listed, which a value of 0 would satisfy, so the value
        // is checked too.
        if (preset.category == "DRONE")
        {
            EXPECT_EQ (values[P::hold], 1.0f) << preset.name;
        }
        if (preset.category == "PLUCK")
        {
            EXPECT_EQ (values[P::grain_shape], 2.0f) << preset.name;
        }
        if (preset.category == "TEXTURE")
        {
            EXPECT_TRUE (values[P::grain_size] >= 10.0f && values[P::grain_size] <= 80.0f) << preset.name;
        }
        if (preset.category == "MOTION")
        {
            bool anyDip = false;
            // The DIP switches sit two rows apart but in two runs: d = 0 to 15 gives rows 23 to
            // 53, then d = 16 and 17 give 68 and 70. These are bare row numbers, so a change in
            // the parameter order has to be carried over here.
            for (int d = 0; d < 18; ++d)
                anyDip = anyDip || values[(size_t) (d < 16 ? 2 * d + 23 : 2 * d + 36)] > 0.5f;
            EXPECT_TRUE (anyDip) << preset.name;
        }
        // Any DIP will do for MOTION, but here it has to be 17 or 18.
        if (preset.category == "SHORE WIND")
        {
            EXPECT_TRUE (values[P::dip17_on] > 0.5f || values[P::dip18_on] > 0.5f) << preset.name;
        }
        // Counts the FX presets that leave out at least one of the four rows of the first insert.
        // Exactly one is expected to, so both a new exception and the loss of the present one fail
        // the check after the loop.
        if (preset.category == "FX" && ! (rows.count (P::fx1_type) && rows.count (P::fx1_a) && rows.count (P::fx1_b) && rows.count (P::fx1_mix)))
            ++fxWithoutInsert;
    }
    EXPECT_EQ (fxWithoutInsert, 1);
}

namespace
{
using Pairs = std::vector<std::pair<int, float>>;

// Euclid ring k (1..4) on with steps, pulses, rotate, note and rate, after EUCLID on.
Pairs ringOn (int k, float steps, float pulses, float rotate, float note, float rate)
{
    // Each ring fills six rows in a row: on, steps, pulses, rotate, note, rate. Ring 3 therefore
    // starts 12 rows after ring 1. EUCLID on is repeated for every ring that is joined on, which
    // does no harm because the value is the same.
    const int on = P::euc1_on + 6 * (k - 1);
    return { { P::euclid_on, 1 }, { on, 1 }, { on + 1, steps }, { on + 2, pulses }, { on + 3, rotate }, { on + 4, note }, { on + 5, rate } };
}

// Takes its left side by value and appends to that copy, so the order of the operands is kept and
// chains of rings read from left to right.
Pairs operator+ (Pairs a, const Pairs& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}
} // namespace

// The presets whose settings are given in full carry exactly those settings:
// each listed row at its value, every other row (VOLUME too) at its default.
TEST (FactoryPresets, PresetsGivenInFullCarryTheirSettingsAndNothingElse)
{
    // The settings may stand in any order, since they are compared only after being laid over the
    // defaults.
    struct Given
    {
        int index;
        const char* name;
        Pairs settings;
    };
    // clang-format off
    const Given given[] {
        { 0, "INIT", {} },
        { 1, "First Snow", { { P::grain_size, 180 }, { P::grain_density, 22 }, { P::spray, 0.2f }, { P::grain_spread, 0.8f }, { P::grain_loose, 0.35f }, { P::space_mix, 0.45f }, { P::space_decay, 7 }, { P::scan, 0.03f } } },
        { 16, "Still Water", { { P::hold, 1 }, { P::grain_size, 700 }, { P::grain_density, 5 }, { P::grain_shape, 1 }, { P::scan, 0 }, { P::spray, 0.05f }, { P::space_mix, 0.5f }, { P::space_decay, 14 }, { P::attack, 3 } } },
        { 18, "Deep Green", { { P::hold, 1 }, { P::grain_size, 900 }, { P::grain_density, 4 }, { P::grain_pitch, -24 }, { P::drift, 0.5f }, { P::master_tilt, 0.3f }, { P::space_mix, 0.45f }, { P::space_size, 1 }, { P::ramp_shape, 6 }, { P::ramp_rate, 7 }, { P::dip1_on, 1 }, { P::dip1_depth, 0.25f }, { P::dip16_on, 1 }, { P::dip16_depth, 0.2f } } },
        { 31, "Driftwood", { { P::grain_size, 90 }, { P::grain_density, 40 }, { P::grain_shape, 2 }, { P::release, 0.4f }, { P::attack, 0 }, { P::echo_mix, 0.3f }, { P::echo_div, 3 }, { P::space_mix, 0.2f } } },
        { 43, "Sung Glass", { { P::grain_size, 220 }, { P::grain_density, 26 }, { P::grain_shape, 1 }, { P::attack, 0.08f }, { P::release, 0.9f }, { P::spray, 0.05f }, { P::space_mix, 0.35f } } },
        { 53, "Iron Rain", { { P::grain_size, 12 }, { P::grain_density, 110 }, { P::spray, 0.5f }, { P::grain_reverse, 0.5f }, { P::grain_scatter, 250 }, { P::master_tape, 0.5f }, { P::space_mix, 0.25f } } },
        { 67, "Rising Tide", { { P::grain_size, 150 }, { P::grain_density, 20 }, { P::space_mix, 0.35f }, { P::ramp_shape, 2 }, { P::ramp_rate, 6 }, { P::dip1_on, 1 }, { P::dip1_depth, 0.35f }, { P::dip5_on, 1 }, { P::dip5_depth, 0.3f }, { P::dip15_on, 1 }, { P::dip15_depth, 0.25f } } },
        { 81, "Beachcomber", { { P::grain_size, 160 }, { P::grain_density, 22 }, { P::space_mix, 0.35f }, { P::ramp_shape, 5 }, { P::ramp_rate, 4 }, { P::dip17_on, 1 }, { P::dip17_depth, 0.35f }, { P::dip18_on, 1 }, { P::dip18_depth, 0.35f } } },
        { 91, "Burnt Snow", { { P::grain_size, 200 }, { P::grain_density, 20 }, { P::fx1_type, 1 }, { P::fx1_a, 0.7f }, { P::fx1_b, 0.4f }, { P::fx1_mix, 0.9f }, { P::fx2_type, 14 }, { P::fx2_a, 0.5f }, { P::fx2_b, 0.4f }, { P::space_mix, 0.3f } } },
        { 105, "Brisanca", { { P::grain_size, 60 }, { P::grain_density, 70 }, { P::spray, 0.55f }, { P::grain_loose, 0.7f }, { P::grain_spread, 1 }, { P::master_tape, 0.35f }, { P::space_mix, 0.35f }, { P::ramp_shape, 6 }, { P::ramp_rate, 4 }, { P::dip9_on, 1 }, { P::dip9_depth, 0.5f }, { P::dip3_on, 1 }, { P::dip3_depth, 0.3f } } },
        { 115, "Choir Of Ice", { { P::grain_size, 300 }, { P::grain_density, 16 }, { P::voc_detune, 0.55f }, { P::space_mix, 0.5f }, { P::space_decay, 8 }, { P::voc_mix, 1 }, { P::voc_modulator, 0 }, { P::voc_carrier, 1 }, { P::voc_bands, 24 }, { P::voc_release, 220 } } },
        { 125, "Talking Wall", { { P::voc_detune, 0.45f }, { P::space_mix, 0.45f }, { P::voc_mix, 1 }, { P::voc_modulator, 1 }, { P::voc_carrier, 1 }, { P::voc_bands, 24 }, { P::voc_release, 140 } } },
        { 131, "Slow Thaw", { { P::grain_size, 380 }, { P::grain_density, 14 }, { P::attack, 1.5f }, { P::release, 3.5f }, { P::spray, 0.25f }, { P::space_mix, 0.5f }, { P::space_decay, 9 }, { P::player_key, 9 }, { P::player_octave, 4 },
                              { P::chords_on, 1 }, { P::chord_style, 1 }, { P::player_scale, 1 }, { P::chord_voicing, 1 }, { P::chord_size, 1 }, { P::chord_length, 2 }, { P::chord_count, 0 }, { P::chord_seed, 17 } } },
        { 137, "Stone Count", Pairs { { P::grain_size, 45 }, { P::grain_density, 60 }, { P::grain_shape, 2 }, { P::attack, 0 }, { P::release, 0.15f }, { P::player_gate, 0.3f }, { P::space_mix, 0.2f }, { P::player_key, 9 }, { P::player_octave, 3 } }
                                  + ringOn (1, 16, 5, 0, 0, 2) + ringOn (2, 12, 4, 1, 4, 2) + ringOn (3, 8, 3, 2, 7, 4) + ringOn (4, 7, 2, 0, -7, 4) },
        { 141, "Whirl Of Grit", { { P::grain_size, 60 }, { P::grain_density, 70 }, { P::spray, 0.5f }, { P::release, 0.5f }, { P::player_gate, 0.4f }, { P::master_tape, 0.3f }, { P::space_mix, 0.3f }, { P::player_key, 4 }, { P::player_octave, 4 },
                                  { P::remolino_on, 1 }, { P::rem_sparks, 7 }, { P::rem_spin, 0.9f }, { P::rem_gates, 5 }, { P::rem_wild, 0.6f }, { P::rem_range, 2 } } },
        { 146, "Key Shards", { { P::grain_size, 50 }, { P::grain_density, 80 }, { P::attack, 0 }, { P::release, 0.2f }, { P::spray, 0.02f }, { P::player_gate, 0.7f }, { P::chop_mode, 3 }, { P::chop_slices, 5 }, { P::chop_move, 2 }, { P::player_key, 0 }, { P::player_octave, 3 },
                               { P::remolino_on, 1 }, { P::rem_sparks, 6 }, { P::rem_spin, 1 }, { P::rem_gates, 4 }, { P::rem_wild, 0.5f }, { P::rem_range, 2 } } },
        { 149, "Midnight Loom", Pairs { { P::grain_size, 150 }, { P::grain_density, 28 }, { P::drift, 0.35f }, { P::release, 1.4f }, { P::echo_mix, 0.25f }, { P::echo_div, 6 }, { P::space_mix, 0.45f }, { P::player_key, 1 }, { P::player_octave, 4 },
                                          { P::chords_on, 1 }, { P::chord_style, 29 }, { P::player_scale, 2 }, { P::chord_voicing, 1 }, { P::chord_size, 1 }, { P::chord_length, 1 }, { P::chord_count, 1 }, { P::chord_seed, 2024 } }
                                    + ringOn (1, 12, 5, 0, 0, 2) + ringOn (2, 16, 3, 4, 4, 2)
                                    + Pairs { { P::remolino_on, 1 }, { P::rem_sparks, 5 }, { P::rem_spin, 0.6f }, { P::rem_gates, 4 }, { P::rem_wild, 0.45f }, { P::rem_range, 2 } } },
    };
    // clang-format on

    const auto& presets = getFactoryPresets();
    for (const auto& g : given)
    {
        SCOPED_TRACE (g.name);
        const auto& preset = presets[(size_t) g.index];
        EXPECT_EQ (preset.name, g.name);
        auto expected = defaultValues();
        for (const auto& [row, plain] : g.settings)
            expected[(size_t) row] = plain;
        const auto values = resolved (preset);
        for (size_t row = 0; row < (size_t) numParams; ++row)
        {
            // Exact equality is right here: both sides are floats taken straight from tables and
            // never pass through a parameter's 0 to 1 range. Going through all rows, not just the
            // listed ones, is what catches a stray extra setting.
            EXPECT_EQ (values[row], expected[row]) << specs()[row].id;
        }
    }
}

// The rhythm programs of short hits play as written: TIGHT grains with a
// short release, Seven Herons at the player's own gate and Broken Ice at 0.35.
TEST (FactoryPresets, RhythmProgramsPlayShortHits)
{
    struct Case
    {
        const char* name;
        float release;
        // True when the preset lists the gate row itself, false when it relies on the default.
        bool ownGate;
        float gate;
    };
    // Seven Herons takes its expected gate from the defaults, not from a number, so the case stays
    // right if that default changes.
    const Case cases[] {
        { "Seven Herons", 0.6f, false, defaultValues()[P::player_gate] },
        { "Broken Ice", 0.3f, true, 0.35f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& preset = getFactoryPresets()[(size_t) indexOf (c.name)];
        const auto values = resolved (preset);
        EXPECT_EQ (values[P::grain_shape], 2.0f); // TIGHT
        EXPECT_EQ (values[P::release], c.release);
        // The value alone would not do: a preset that lists the gate at its default would resolve
        // to the same number.
        EXPECT_EQ (rowsSet (preset).count (P::player_gate) == 1, c.ownGate);
        EXPECT_EQ (values[P::player_gate], c.gate);
    }
}

TEST (FactoryPresets, ShorthandsAndChordSettingsExpandAsWritten)
{
    const auto& presets = getFactoryPresets();

    // "Deep Green": DIP 1 and DIP 16 from their shorthands, after its own settings.
    const auto& deepGreen = presets[18];
    // The tail below is cut four pairs before the end, which is only valid if there are that many.
    ASSERT_GE (deepGreen.values.size(), 4u);
    // Compared as a list of pairs, so order counts: each switch comes before its depth, and DIP 1
    // before DIP 16. The resolved array would hide that order.
    const std::vector<std::pair<int, float>> dipTail { { P::dip1_on, 1.0f }, { P::dip1_depth, 0.25f }, { P::dip16_on, 1.0f }, { P::dip16_depth, 0.2f } };
    const std::vector<std::pair<int, float>> tail (deepGreen.values.end() - 4, deepGreen.values.end());
    EXPECT_EQ (tail, dipTail);

    // A negative depth switches its DIP on ("Dusk Line" tilts down with the wind).
    const auto duskLine = resolved (presets[(size_t) indexOf ("Dusk Line")]);
    EXPECT_EQ (duskLine[P::dip16_on], 1.0f);
    EXPECT_EQ (duskLine[P::dip16_depth], -0.25f);

    // Chord settings: the style's index and the index of its first home scale.
    struct Case { const char* name; float style, scale, voicing, size, length, count, seed; };
    // Length and count are choice indices, not bars or phrases. In settingsFrom, length 2 means 2
    // bars and length 3 means 4, while count 0 means one phrase and count 1 means two.
    const Case cases[] {
        { "Slow Thaw", 1, 1, 1, 1, 2, 0, 17 },
        { "Ice Organ", 5, 1, 2, 2, 2, 0, 311 },
        { "Night Ferry", 17, 1, 0, 1, 1, 0, 42 },
        { "Brass Moths", 12, 4, 1, 1, 2, 1, 905 },
        { "Lantern Procession", 32, 3, 2, 2, 3, 0, 77 },
        { "Abyss Choir", 20, 1, 4, 1, 3, 0, 1203 },
        { "Tide Clock", 8, 5, 1, 1, 2, 0, 58 },
        { "Cathedral Of Ice", 6, 5, 2, 2, 3, 0, 4410 },
        { "Midnight Loom", 29, 2, 1, 1, 1, 1, 2024 },
    };
    for (const auto& c : cases)
    {
        const auto v = resolved (presets[(size_t) indexOf (c.name)]);
        EXPECT_EQ (v[P::chords_on], 1.0f) << c.name;
        EXPECT_EQ (v[P::chord_style], c.style) << c.name;
        EXPECT_EQ (v[P::player_scale], c.scale) << c.name;
        EXPECT_EQ (v[P::chord_voicing], c.voicing) << c.name;
        EXPECT_EQ (v[P::chord_size], c.size) << c.name;
        EXPECT_EQ (v[P::chord_length], c.length) << c.name;
        EXPECT_EQ (v[P::chord_count], c.count) << c.name;
        EXPECT_EQ (v[P::chord_seed], c.seed) << c.name;
    }

    // "Stone Count": the four rings as given, each after EUCLID on.
    const auto stoneCount = resolved (presets[137]);
    // The columns follow the row order of a ring, on first and rate last, so row and column add up
    // to a parameter row. For k = 2 and f = 4 that is 16 rows after euc1_on, ring 3's note,
    // expected at 7.
    const float rings[4][6] { { 1, 16, 5, 0, 0, 2 }, { 1, 12, 4, 1, 4, 2 }, { 1, 8, 3, 2, 7, 4 }, { 1, 7, 2, 0, -7, 4 } };
    EXPECT_EQ (stoneCount[P::euclid_on], 1.0f);
    for (int k = 0; k < 4; ++k)
        for (int f = 0; f < 6; ++f)
        {
            EXPECT_EQ (stoneCount[(size_t) (P::euc1_on + 6 * k + f)], rings[k][f]) << k << " " << f;
        }

    // Rings a preset switches off.
    EXPECT_EQ (resolved (presets[(size_t) indexOf ("Cathedral Of Ice")])[P::euc2_on], 0.0f);
    // A ring left at zero here still has its switch checked by value, so it makes no difference to
    // this test whether the preset lists the row or leaves it to the default.
    EXPECT_EQ (resolved (presets[(size_t) indexOf ("Glass Splinters")])[P::euc3_on], 0.0f);
    EXPECT_EQ (resolved (presets[(size_t) indexOf ("Seven Herons")])[P::euc4_on], 0.0f);
    EXPECT_EQ (resolved (presets[(size_t) indexOf ("Copper Rain")])[P::euc4_on], 0.0f);
}

TEST (FactoryPresets, ProgramListAnswersTheHost)
{
    ClockedProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 150);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.presetName, "INIT");

    // 150 and -1 lie just outside the table on either side, and the host gets an empty name for
    // them.
    const std::vector<std::pair<int, juce::String>> names { { 0, "INIT" }, { 105, "Brisanca" }, { 149, "Midnight Loom" }, { 150, "" }, { -1, "" } };
    for (const auto& [index, name] : names)
    {
        EXPECT_EQ (p.getProgramName (index), name) << index;
    }

    // The table's names are fixed, so a rename from the host is accepted and has no effect.
    p.changeProgramName (3, "Mine");
    EXPECT_EQ (p.getProgramName (3), "Glass Needles");

    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 3);
    EXPECT_EQ (p.presetName, "Glass Needles");
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Preset Glass Needles");

    for (int bad : { 150, -1 })
    {
        // Set again on each pass, otherwise the second bad index would find the flag already
        // cleared and prove nothing.
        p.hasBeforeRandom = true;
        p.setCurrentProgram (bad);
        EXPECT_EQ (p.getCurrentProgram(), 3);
        EXPECT_FALSE (p.hasBeforeRandom); // the RANDOM dock forgets even when nothing loads
    }
}

TEST (FactoryPresets, LoadingKeepsTheUsersSetupAndThePlayerUnlessItIsAPlayerPreset)
{
    ClockedProcessor p;
    // Three kinds of row are moved before loading. Root key, shore_x and end are the user's setup,
    // the three switches belong to the player, and grain_pitch is part of the sound. Loading
    // treats each kind differently.
    set (p, P::root_key, 48);
    set (p, P::shore_x, 0.9f);
    set (p, P::end, 0.6f);
    set (p, P::chords_on, 1);
    set (p, P::remolino_on, 1);
    set (p, P::euclid_on, 1);
    set (p, P::grain_pitch, 5);

    p.loadFactoryPreset (indexOf ("Lichen Choir"), false);
    EXPECT_EQ (value (p, P::root_key), 48.0f);
    EXPECT_FLOAT_EQ (value (p, P::shore_x), 0.9f);
    EXPECT_FLOAT_EQ (value (p, P::end), 0.6f);
    EXPECT_EQ (value (p, P::chords_on), 1.0f);
    EXPECT_EQ (value (p, P::remolino_on), 1.0f);
    EXPECT_EQ (value (p, P::grain_pitch), 0.0f); // back to its default: the preset does not set it
    // The value has been converted to 0 to 1 and back, so it is only close to 260.
    EXPECT_NEAR (value (p, P::grain_size), 260.0f, 1e-3);

    p.loadFactoryPreset (indexOf ("Slow Thaw"), false);
    EXPECT_EQ (value (p, P::root_key), 48.0f);
    // A PLAYER preset takes over the whole player: the two engines it does not list go back to off
    // although the user had them on. CHORDS is on afterwards because the preset sets it.
    EXPECT_EQ (value (p, P::euclid_on), 0.0f);
    EXPECT_EQ (value (p, P::remolino_on), 0.0f);
    EXPECT_EQ (value (p, P::chords_on), 1.0f);
    EXPECT_EQ (value (p, P::chord_seed), 17.0f);
    EXPECT_EQ (value (p, P::player_key), 9.0f);

    // One undo step takes the preset back whole.
    ASSERT_TRUE (p.undoManager.undo());
    // The state that returns is the one after the first load, with the user's player still running
    // and Lichen Choir's grain size. Two rows of different kinds coming back together show that
    // the load was a single step.
    EXPECT_EQ (value (p, P::remolino_on), 1.0f);
    EXPECT_NEAR (value (p, P::grain_size), 260.0f, 1e-3);
}

TEST (FactoryPresets, LoadingTheLoadedPresetChangesNothing)
{
    ClockedProcessor p;
    p.loadFactoryPreset (indexOf ("Iron Rain"), false);

    // Counts only parameter notifications. The other callback is pure virtual in the listener and
    // has to be defined, but is left empty, so a general change notice is allowed.
    struct Counter : juce::AudioProcessorListener
    {
        int changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } counter;
    // Added only after the first load, whose changes are expected and must not be counted. A count
    // of zero then means that the second load skips rows already at the preset's value.
    p.addListener (&counter);
    p.loadFactoryPreset (indexOf ("Iron Rain"), false);
    // The counter is declared after the processor and so is destroyed first. Removing it keeps the
    // processor from holding a pointer to a dead listener.
    p.removeListener (&counter);
    EXPECT_EQ (counter.changes, 0);
}

TEST (FactoryPresets, InitFromTheMenuClearsEverythingAndOneUndoBringsItBack)
{
    ClockedProcessor p;
    juce::String status;
    p.onStatus = [&status] (const juce::String& text) { status = text; };

    const auto sound = testkit::makeTone (1.0);
    p.placeRoot (sound, true);
    set (p, P::root_key, 50);
    set (p, P::chords_on, 1);
    p.loadFactoryPreset (indexOf ("Neblina"), false);
    // The snapshot is read back from the processor, not taken from the table, because it must also
    // hold the kept rows and the player switch set above.
    std::array<float, numParams> live {};
    for (size_t i = 0; i < (size_t) numParams; ++i)
        live[i] = p.rawValues[i]->load();

    // INIT from the host is an ordinary load: the sound and the kept rows stay.
    p.loadFactoryPreset (0, false);
    EXPECT_EQ (p.root, sound);
    EXPECT_EQ (value (p, P::root_key), 50.0f);
    EXPECT_TRUE (status.isEmpty());
    // Takes the ordinary load back, so that the clean start below begins from the state in the
    // snapshot.
    ASSERT_TRUE (p.undoManager.undo());

    // The second argument makes the difference: with true, index 0 also clears the kept rows and
    // the samples and reports it in the status.
    p.loadFactoryPreset (0, true);
    for (size_t i = 0; i < (size_t) numParams; ++i)
    {
        // Covers all rows, so the root key set to 50 above has to be back at its default too.
        EXPECT_NEAR (p.rawValues[i]->load(), specs()[i].defaultValue, 1e-4) << specs()[i].id;
    }
    EXPECT_EQ (p.root, nullptr);
    EXPECT_EQ (p.morphSlots[0], nullptr);
    EXPECT_EQ (status, "INIT  |  A CLEAN START: EVERY SETTING AND EVERY SAMPLE CLEARED   (UNDO BRINGS IT ALL BACK)");
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Preset INIT");
    EXPECT_EQ (p.presetName, "INIT");
    EXPECT_EQ (p.getCurrentProgram(), 0);

    ASSERT_TRUE (p.undoManager.undo());
    // Compares pointers: undo brings back the very same sound object, not an equal copy.
    EXPECT_EQ (p.root, sound);
    for (size_t i = 0; i < (size_t) numParams; ++i)
    {
        // The tolerance grows with the value, since the trip through 0 to 1 loses more on wide
        // ranges: 260 may be off by 0.26, while values up to 1 get 0.001.
        EXPECT_NEAR (p.rawValues[i]->load(), live[i], 1e-3 * std::max (1.0f, std::abs (live[i]))) << specs()[i].id;
    }
}

TEST (FactoryPresets, ProgramChangesAndPresetActionsFromMidi)
{
    ClockedProcessor p;
    juce::String status;
    p.onStatus = [&status] (const juce::String& text) { status = text; };

    // A MIDI request is only stored here, and nothing loads until the next tick picks it up. The
    // number is the table index itself, counted from 0.
    p.midiMap->pendingProgram.store (7);
    p.tick();
    EXPECT_EQ (p.getCurrentProgram(), 7);
    EXPECT_EQ (status, "MIDI  |  PROGRAM 7  |  ROCIO");

    p.midiMap->pendingProgram.store (150);
    // Emptied first, or the message from program 7 would still be there and hide whether the bad
    // number reported anything.
    status.clear();
    p.tick();
    EXPECT_EQ (p.getCurrentProgram(), 7);
    EXPECT_TRUE (status.isEmpty());

    // NEXT at the last preset wraps past INIT to preset 1; PREVIOUS from 1 wraps to 149.
    struct Step { int from; VellBrisancaProcessor::MidiAction action; int to; };
    const Step steps[] {
        { 149, VellBrisancaProcessor::MidiAction::nextPreset, 1 },
        { 1, VellBrisancaProcessor::MidiAction::previousPreset, 149 },
        { 40, VellBrisancaProcessor::MidiAction::nextPreset, 41 },
        { 40, VellBrisancaProcessor::MidiAction::previousPreset, 39 },
    };
    for (const auto& s : steps)
    {
        // Each step loads its own starting preset, so the cases do not depend on one another or on
        // their order.
        p.loadFactoryPreset (s.from, false);
        p.midiMap->pendingAction.store ((int) s.action);
        p.tick();
        EXPECT_EQ (p.getCurrentProgram(), s.to) << s.from;
        // Unlike a program change, a step to the next or previous preset reports only the name,
        // without the number.
        EXPECT_EQ (status, "MIDI  |  " + getFactoryPresets()[(size_t) s.to].name.toUpperCase());
    }
}
