// RANDOM rolls: determinism, the amount, what each part may touch, the bounds
// of the invented sound, the DIPS rule and the description.

#include "tools/RandomParts.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

using namespace vell::brisanca;

namespace
{
// Rolls plain parameter values with seeded generators, without a processor, and checks which rows
// change and by how much. The roll helper starts a fresh generator for each call, so the seed
// alone fixes the draws, while touchable lists the rows a part may change. Positions from 0 to 1
// in a parameter's own range are the scale for blending and for the sign of DIP depths. Several
// tests set a roll beside randomizeSound run from the same seed, which works only while both take
// their draws in the same order.
float positionOf (int p, float v)
{
    const auto& range = getRange (p);
    // Clamped first because convertTo0to1 expects a value inside the range. In a skewed range the
    // result is not proportional to the value.
    return range.convertTo0to1 (juce::jlimit (range.start, range.end, v));
}

// The values come in as a copy, so the caller's start stays intact for comparison. The description
// is handed over only if a target is given.
ParamValues roll (ParamValues values, const juce::StringArray& names, float amount, int seed, juce::String* text = nullptr)
{
    juce::Random rng (seed);
    juce::String description;
    auto result = randomizeParts (values, names, amount, rng, description);
    if (text != nullptr)
        *text = description;
    return result;
}

// What a roll of `name` may change.
std::set<int> touchable (const juce::String& name)
{
    std::set<int> rows;
    for (const auto& part : getRandomParts())
        if (name == part.name || name == "ALL")
            rows.insert (part.params.begin(), part.params.end());
    // The DIPS entry has an empty parameter list, so its rows must be added by hand: the ramp's
    // shape and rate, then two rows for each DIP.
    if (name == "DIPS" || name == "ALL")
    {
        rows.insert ({ P::ramp_shape, P::ramp_rate });
        // DIPs are numbered from 1, and the depth sits in the row right after its switch.
        for (int d = 1; d <= 18; ++d)
            rows.insert ({ dipSwitchRow (d), dipSwitchRow (d) + 1 });
    }
    return rows;
}

juce::StringArray allNames()
{
    juce::StringArray names;
    for (const auto& part : getRandomParts())
        names.add (part.name);
    return names;
}

// The invented sound's bounds that the table of distributions promises.
void expectInventedBounds (const ParamValues& v, int seed)
{
    const float size = v[P::grain_size], density = v[P::grain_density];
    // Size and density must fit the same pair of spans. Size 100 with density 50 fails, although
    // both numbers occur somewhere in the three lines.
    const bool character = (size >= 8 && size <= 60 && density >= 30 && density <= 110)
                           || (size >= 60 && size <= 260 && density >= 8 && density <= 40)
                           || (size >= 250 && size <= 900 && density >= 2 && density <= 12);
    EXPECT_TRUE (character) << "seed " << seed << " size " << size << " density " << density;
    EXPECT_GE (v[P::voc_bands], 8.0f);
    EXPECT_LE (v[P::voc_bands], 32.0f);
    EXPECT_GE (v[P::chord_seed], 1.0f);
    EXPECT_LE (v[P::chord_seed], 9999.0f);
    EXPECT_NE (v[P::wheel_target], 0.0f);
    for (int ring = 0; ring < 4; ++ring)
    {
        // The rings' parameters repeat every six rows, so ring 2 reads its steps 12 rows after
        // euc1_steps. This holds only while the four blocks keep the same layout.
        const float steps = v[(size_t) (P::euc1_steps + 6 * ring)], pulses = v[(size_t) (P::euc1_pulses + 6 * ring)];
        EXPECT_GE (pulses, 1.0f) << "seed " << seed;
        // Strictly fewer pulses than steps leaves at least one step silent; a rotation equal to
        // the steps would be a full turn.
        EXPECT_LT (pulses, steps) << "seed " << seed;
        EXPECT_LT (v[(size_t) (P::euc1_rotate + 6 * ring)], steps);
    }
    // The end lies at least 0.2 after the start; the small allowance covers float rounding in the
    // sum.
    EXPECT_GE (v[P::end], v[P::start] + 0.2f - 1.0e-6f) << "seed " << seed;
    EXPECT_LE (v[P::end], 1.0f);
    // Last comes a sweep over all parameters, including those without a tighter bound above.
    for (int p = 0; p < numParams; ++p)
    {
        EXPECT_GE (v[(size_t) p], getRange (p).start) << specs()[(size_t) p].id << " seed " << seed;
        EXPECT_LE (v[(size_t) p], getRange (p).end) << specs()[(size_t) p].id << " seed " << seed;
    }
}
} // namespace

TEST (RandomParts, NineteenPartsInChipOrder)
{
    const auto& parts = getRandomParts();
    ASSERT_EQ (parts.size(), 19u);
    EXPECT_STREQ (parts[2].name, "START / END");
    EXPECT_STREQ (parts[7].name, "DIPS");
    // DIPS and AMALGAMA list no parameters, so a loop over the lists alone finds nothing to change
    // for them.
    EXPECT_TRUE (parts[7].params.empty());
    EXPECT_TRUE (parts[14].params.empty()); // AMALGAMA
    EXPECT_EQ (parts[16].params.size(), 14u);
    EXPECT_EQ (parts[17].params.size(), 21u);
    EXPECT_EQ (parts[17].params[1], P::euc1_steps);
    EXPECT_EQ (parts[17].params.back(), P::euc4_rate);

    // Nothing that must never be rolled is in any part.
    const std::set<int> never { P::root_key, P::level, P::master_volume, P::echo_on, P::space_on, P::fx1_on, P::fx2_on,
                                P::voc_on, P::chords_on, P::euclid_on, P::remolino_on, P::euc1_on, P::euc4_on,
                                P::warp_on, P::warp_bars, P::hold, P::current, P::player_run, P::input_gain,
                                P::capture_length, P::take_sync, P::take_bars, P::input_channels };
    // Checks the lists themselves, so a forbidden row is caught whatever the seeds happen to draw.
    for (const auto& part : parts)
        for (int p : part.params)
            EXPECT_EQ (never.count (p), 0u) << part.name << " rolls " << specs()[(size_t) p].id;
}

TEST (RandomParts, SeedFixesTheRoll)
{
    const auto start = defaultValues();
    juce::String a, b;
    const auto first = roll (start, allNames(), 0.6f, 42, &a);
    const auto second = roll (start, allNames(), 0.6f, 42, &b);
    // Exact equality is right here: the same draws through the same arithmetic must give the same
    // floats.
    EXPECT_EQ (first, second);
    EXPECT_EQ (a, b);
    EXPECT_NE (first, roll (start, allNames(), 0.6f, 43));
}

TEST (RandomParts, AmountZeroKeepsThePartsButRollsTheWind)
{
    const auto start = defaultValues();
    for (int seed = 0; seed < 200; ++seed)
    {
        const auto result = roll (start, allNames(), 0.0f, seed);
        // These rows are skipped below because DIPS rolls even at amount zero.
        const auto dips = touchable ("DIPS");
        int on = 0;
        for (int p = 0; p < numParams; ++p)
        {
            if (dips.count (p) != 0)
                continue;
            EXPECT_EQ (result[(size_t) p], start[(size_t) p]) << specs()[(size_t) p].id << " seed " << seed;
        }
        for (int d = 1; d <= 18; ++d)
        {
            if (result[(size_t) dipSwitchRow (d)] < 0.5f)
                continue;
            ++on;
            // At amount zero the depth is scaled by 0.35, so its size lies between 0.15 * 0.35 =
            // 0.0525 and 0.6 * 0.35 = 0.21.
            const float depth = std::abs (result[(size_t) dipSwitchRow (d) + 1]);
            EXPECT_GE (depth, 0.15f * 0.35f - 1.0e-6f);
            EXPECT_LE (depth, 0.6f * 0.35f + 1.0e-6f);
        }
        EXPECT_GE (on, 2);
    }
}

TEST (RandomParts, AmountOneGivesTheInventedSoundAndSixtyActsAsOne)
{
    const auto start = defaultValues();
    juce::StringArray names = allNames();
    // Without DIPS its rows stay at their start values, yet the loop below still compares them, so
    // the invented sound has to leave them alone as well.
    names.removeString ("DIPS");
    for (int seed = 0; seed < 50; ++seed)
    {
        // Seeded like the roll, so the two agree only if the roll invents its sound with its very
        // first draws.
        juce::Random inventing (seed);
        const auto invented = randomizeSound (start, inventing);
        const auto result = roll (start, names, 1.0f, seed);
        // The tolerance is a ten-thousandth of each parameter's range, so wide and narrow ranges
        // are judged alike.
        for (int p : touchable ("ALL"))
            EXPECT_NEAR (result[(size_t) p], invented[(size_t) p], 1.0e-4f * (getRange (p).end - getRange (p).start))
                << specs()[(size_t) p].id << " seed " << seed;
        // An amount above 1 is held at 1, so a percentage passed by mistake gives the full roll
        // and not an overshoot.
        EXPECT_EQ (result, roll (start, names, 60.0f, seed));
    }
}

TEST (RandomParts, HalfwayMovesFloatsHalfwayInTheirOwnScale)
{
    const auto start = defaultValues();
    juce::Random inventing (7);
    const auto invented = randomizeSound (start, inventing);
    // Naming GRAIN alone must not shift the draws, since its values are compared with a whole
    // sound invented from seed 7.
    const auto result = roll (start, { "GRAIN" }, 0.5f, 7);
    // Halfway is measured between positions, not values: from 0.2 to 0.6 the roll lands at 0.4,
    // which in a skewed range is not the mean of the two values.
    for (int p : { (int) P::grain_size, (int) P::grain_density, (int) P::grain_spread })
        EXPECT_NEAR (positionOf (p, result[(size_t) p]),
                     0.5f * (positionOf (p, start[(size_t) p]) + positionOf (p, invented[(size_t) p])), 1.0e-5f);
}

TEST (RandomParts, UnknownNamesChangeAndDescribeNothing)
{
    const auto start = defaultValues();
    juce::String description = "old";
    // Names must match exactly, so depth in small letters counts as unknown. The values come back
    // equal and the old text is replaced by an empty one.
    EXPECT_EQ (roll (start, { "NOTHING", "depth", "" }, 1.0f, 3, &description), start);
    EXPECT_TRUE (description.isEmpty());
}

TEST (RandomParts, EachPartTouchesOnlyItsOwnAndKeepsItsBounds)
{
    juce::StringArray cases = allNames();
    // ALL is no part name but a marker for one roll with the full list, the twentieth case beside
    // the 19 single parts.
    cases.add ("ALL");
    const auto start = defaultValues();

    for (const auto& name : cases)
    {
        const auto names = name == "ALL" ? allNames() : juce::StringArray (name);
        const auto allowed = touchable (name);
        for (int seed = 0; seed < 2000; ++seed)
        {
            const auto result = roll (start, names, 1.0f, seed);
            for (int p = 0; p < numParams; ++p)
            {
                if (allowed.count (p) != 0)
                    continue;
                // Compares bits, so even a change from 0 to -0 counts. An assertion stops at the
                // first difference instead of reporting thousands.
                ASSERT_EQ (std::bit_cast<std::uint32_t> (result[(size_t) p]),
                           std::bit_cast<std::uint32_t> (start[(size_t) p]))
                    << name << " changed " << specs()[(size_t) p].id << " seed " << seed;
            }
            // The bounds apply to a sound invented whole; a single part leaves the other rows at
            // their defaults, which need not meet them.
            if (name == "ALL")
                expectInventedBounds (result, seed);
        }
    }
}

TEST (RandomParts, DipsTurnTwoToFiveOnNeverLevelAgainstHighTargets)
{
    for (int seed = 0; seed < 2000; ++seed)
    {
        // A start with DIPs on and every depth set, targets spread over their ranges.
        juce::Random shaping (seed + 100000);
        auto start = randomizeSound (defaultValues(), shaping);
        for (int d = 1; d <= 18; ++d)
        {
            start[(size_t) dipSwitchRow (d)] = 1.0f;
            // An unusual depth that shows whether an off DIP was left alone. All switches start
            // on, so the roll also has to turn DIPs off.
            start[(size_t) dipSwitchRow (d) + 1] = 0.123f;
        }

        // Cycles through 0, 0.25, 0.5, 0.75 and 1 as the seed rises.
        const float amount = (float) (seed % 5) / 4.0f;
        const auto result = roll (start, { "DIPS" }, amount, seed);
        int on = 0;
        for (int d = 1; d <= 18; ++d)
        {
            const auto row = (size_t) dipSwitchRow (d);
            if (result[row] < 0.5f)
            {
                EXPECT_EQ (result[row + 1], 0.123f) << "an off DIP keeps its depth";
                continue;
            }
            ++on;
            ASSERT_NE (d, 12) << "LEVEL is never rolled on, seed " << seed;
            const float depth = result[row + 1];
            // The scale runs from 0.35 to 1. At amount 0.5 it is 0.675, which allows depths from
            // about 0.101 to 0.405.
            const float scale = 0.35f + 0.65f * amount;
            EXPECT_GE (std::abs (depth), 0.15f * scale - 1.0e-6f);
            EXPECT_LE (std::abs (depth), 0.6f * scale + 1.0e-6f);
            const int target = dipTargets[d - 1];
            // A target already above 0.6 of its range is pulled down and others are pushed up:
            // position 0.7 needs a negative depth, 0.5 a positive one. The target table counts
            // from 0, hence d - 1.
            EXPECT_EQ (depth < 0.0f, positionOf (target, start[(size_t) target]) > 0.6f) << "DIP " << d;
        }
        EXPECT_GE (on, 2);
        EXPECT_LE (on, 5);
        // A ramp shape of 0 and the two lowest rates are never the result of a roll.
        EXPECT_GE (result[P::ramp_shape], 1.0f);
        EXPECT_GE (result[P::ramp_rate], 2.0f);
    }
}

TEST (RandomParts, DescriptionNamesThePartsInListOrder)
{
    juce::String description;
    // The names are given out of order on purpose; the text must follow the order of the parts
    // table.
    const auto result = roll (defaultValues(), { "FX", "DIPS", "GRAIN", "DEPTH" }, 0.5f, 11, &description);

    juce::StringArray on;
    for (int d = 1; d <= 18; ++d)
        if (result[(size_t) dipSwitchRow (d)] >= 0.5f)
            on.add (dipNames[d - 1]);
    // Names appear in the order they were switched on, not DIP order; compare as sets.
    const auto inner = description.fromFirstOccurrenceOf ("DIPS (", false, false).upToFirstOccurrenceOf (" ON A ", false, false);
    // fromTokens splits at single characters, so the three-character joiner first becomes a bar.
    // Splitting at spaces would break names that contain them.
    auto listed = juce::StringArray::fromTokens (inner.replace (" + ", "|"), "|", {});
    listed.sort (false);
    on.sort (false);
    EXPECT_EQ (listed, on) << description;

    // A choice parameter holds its index as a float, which is cast to look up the text.
    const auto shape = specs()[P::ramp_shape].choices[(int) result[P::ramp_shape]];
    const auto rate = specs()[P::ramp_rate].choices[(int) result[P::ramp_rate]];
    EXPECT_TRUE (description.startsWith ("DEPTH + GRAIN + DIPS (")) << description;
    EXPECT_TRUE (description.endsWith (" ON A " + shape + " " + rate + ") + FX")) << description;

    // AMALGAMA changes no parameter here and must not disturb the draws, so SHORE lands on the
    // same value with or without it.
    EXPECT_EQ (roll (defaultValues(), { "AMALGAMA", "SHORE" }, 0.5f, 1, &description)[P::shore_x],
               roll (defaultValues(), { "SHORE" }, 0.5f, 1)[P::shore_x]);
    EXPECT_EQ (description, "SHORE + AMALGAMA");
}
