/*
 * Checks the constant tables of modes, compact scales and styles, and the lookups that turn a text
 * id into a table index. Modes come first because the other two tables depend on them: a compact
 * scale shares its index with a mode, and a style names its home scales by mode id. Rules that
 * hold for the whole style table are tested in loops, while chosen entries are compared with
 * literal values, so a changed or moved entry shows up. The last test feeds small faulty tables to
 * the consistency checks and compares the messages they throw.
 */
#include "padgen/Modes.h"
#include "padgen/Styles.h"
#include "processor/KeyTable.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace
{
const padgen::Style& style (const char* id)
{
    const int index = padgen::styleIndex (id);
    EXPECT_GE (index, 0) << id;
    return padgen::styles()[(size_t) index];
}

// Collecting the ids in a set makes the comparison independent of table order. The parameter is a
// plain function pointer, so a lambda passed here cannot capture anything.
std::set<std::string> idsWhere (bool (*test) (const padgen::Style&))
{
    std::set<std::string> ids;
    for (const auto& s : padgen::styles())
        if (test (s))
            ids.insert (s.id);
    return ids;
}

// Returns the message as a value, so a missing exception shows up as a readable text mismatch. An
// exception not derived from std::logic_error passes through and fails the test by itself.
std::string thrownMessage (void (*action)())
{
    try
    {
        action();
    }
    catch (const std::logic_error& e)
    {
        return e.what();
    }
    return "nothing thrown";
}
} // namespace

TEST (Modes, IndexByExactId)
{
    struct Case
    {
        const char* id;
        int index;
    };
    // Lookup compares the whole id, case included: a capital, a trailing space or a missing last
    // letter gives -1, as does the empty string.
    const Case cases[] {
        { "ionian", 0 }, { "aeolian", 5 }, { "whole_tone", 11 }, { "enigmatic", 14 },
        { "Aeolian", -1 }, { "minor", -1 }, { "", -1 }, { "aeolian ", -1 }, { "aeolia", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (padgen::modeIndex (c.id), c.index) << '"' << c.id << '"';
}

TEST (KeyTable, OneCompactScalePerMode)
{
    const auto& keys = vell::brisanca::scales();
    const auto& modes = padgen::modes();
    ASSERT_EQ (keys.size(), (size_t) 15);
    // Must stop the test on a mismatch, because the loop below uses one index for both tables.
    ASSERT_EQ (keys.size(), modes.size());

    for (size_t i = 0; i < keys.size(); ++i)
    {
        ASSERT_EQ (keys[i].count, (int) modes[i].intervals.size()) << modes[i].id;
        // A compact scale has twelve slots whatever its length, and those past count must be 0.
        // With whole tone, count is 6, so slots 0 to 5 hold the intervals and 6 to 11 hold zeros.
        // A 0 past count is therefore padding and not a step.
        for (int s = 0; s < 12; ++s)
            EXPECT_EQ (keys[i].steps[(size_t) s], s < keys[i].count ? modes[i].intervals[(size_t) s] : 0)
                << modes[i].id << " step " << s;
    }

    const std::array<int, 12> wholeTone { 0, 2, 4, 6, 8, 10, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (keys[11].count, 6);
    EXPECT_EQ (keys[11].steps, wholeTone);
    EXPECT_EQ (keys[12].count, 5);
    EXPECT_EQ (keys[13].count, 5);
    EXPECT_EQ (keys[5].count, 7);
    // Repeated calls must return the same object, not a fresh copy.
    EXPECT_EQ (&vell::brisanca::scales(), &keys);
}

TEST (Styles, TableAndLookups)
{
    const auto& table = padgen::styles();
    ASSERT_EQ (table.size(), (size_t) 33);

    std::set<std::string> ids;
    for (size_t i = 0; i < table.size(); ++i)
    {
        // insert() reports false in second for an id already seen, so duplicates fail here. A
        // duplicate would also break the next check, as one id cannot give two indices.
        EXPECT_TRUE (ids.insert (table[i].id).second) << table[i].id;
        EXPECT_EQ (padgen::styleIndex (table[i].id), (int) i);
        EXPECT_FALSE (table[i].name.empty());
        EXPECT_FALSE (table[i].description.empty());
    }

    struct Case
    {
        const char* id;
        int index;
    };
    // The indices are written out because settings and other tests select styles by number;
    // inserting a style in the middle would silently change what those numbers mean.
    const Case cases[] { { "balanced", 0 }, { "ambient", 1 }, { "off_axis", 2 },  { "electro_circuit", 18 },
                         { "sunshine", 32 }, { "Ambient", -1 }, { "", -1 },       { "sunshine!", -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (padgen::styleIndex (c.id), c.index) << '"' << c.id << '"';

    EXPECT_EQ (table[2].name, "Off-Axis");
    EXPECT_EQ (table[32].description,
               "Glowing nostalgic pads with open maj7, maj9, add9 and suspended upper voices.");
    EXPECT_EQ (&padgen::styles(), &table);
}

TEST (Styles, HomeModesAndPhrasesAreValid)
{
    for (const auto& s : padgen::styles())
    {
        // Has to be an ASSERT: the checks further down call front() on these lists, which needs at
        // least one element.
        ASSERT_FALSE (s.homeScales.empty()) << s.id;
        for (const auto& mode : s.homeScales)
            EXPECT_NE (padgen::modeIndex (mode), -1) << s.id << " " << mode;

        ASSERT_FALSE (s.phraseTemplates.empty()) << s.id;
        for (const auto& phrase : s.phraseTemplates)
        {
            // Four degrees per phrase is what the progression tests count on, where 3 phrases give
            // 12 degrees. Degrees are zero-based, so 0 is the tonic and 6 the last of seven.
            ASSERT_EQ (phrase.size(), (size_t) 4) << s.id;
            for (int degree : phrase)
            {
                EXPECT_GE (degree, 0) << s.id;
                EXPECT_LE (degree, 6) << s.id;
            }
        }
        EXPECT_GE (s.borrow, 0.0);
        EXPECT_LE (s.borrow, 1.0);
        EXPECT_GE (s.pedal, 0.0);
        EXPECT_LE (s.pedal, 1.0);
    }

    // The order of home scales matters here, since the first one is compared: 5 is aeolian and 0
    // is ionian in the mode table.
    EXPECT_EQ (padgen::modeIndex (style ("balanced").homeScales.front()), 5);
    EXPECT_EQ (padgen::modeIndex (style ("ambient").homeScales.front()), 1);
    EXPECT_EQ (padgen::modeIndex (style ("sunshine").homeScales.front()), 3);
    EXPECT_EQ (padgen::modeIndex (style ("euphoric_haze").homeScales.front()), 0);

    const auto& electro = style ("electro_circuit");
    EXPECT_EQ (electro.phraseTemplates.size(), (size_t) 10);
    EXPECT_EQ (electro.phraseTemplates[8], (std::vector<int> { 5, 6, 0, 0 }));
    EXPECT_EQ (electro.homeScales.size(), (size_t) 5);
    EXPECT_EQ (style ("sunshine").phraseTemplates.size(), (size_t) 8);
    EXPECT_EQ (style ("off_axis").phraseTemplates[1], (std::vector<int> { 2, 6, 1, 5 }));

    EXPECT_EQ (style ("balanced").borrow, 0.25);
    EXPECT_EQ (style ("balanced").pedal, 0.1);
    EXPECT_EQ (style ("left_turn").borrow, 0.5);
    EXPECT_EQ (style ("jazz_color").pedal, 0.0);
    EXPECT_EQ (style ("dub_haze").borrow, 0.15);
    EXPECT_EQ (style ("dub_haze").pedal, 0.5);
}

TEST (Styles, SpecialKindsColoursAndFlags)
{
    for (size_t i = 0; i < padgen::styles().size(); ++i)
    {
        const auto& s = padgen::styles()[i];
        // The 14 styles from 18 to 31 carry a colour profile and a colour block together, and both
        // go with kind 3. Adding a style inside or before this range means moving these bounds.
        // Index 32, "sunshine", lies just outside and is instead the one style with mood defaults
        // and wide ninths.
        const bool profiled = i >= 18 && i <= 31;
        EXPECT_EQ (s.specialKind == 3, profiled) << s.id;
        EXPECT_EQ (s.colourProfile.has_value(), profiled) << s.id;
        EXPECT_EQ (s.colourBlock.has_value(), profiled) << s.id;
        EXPECT_EQ (s.blockOn(), profiled) << s.id;
        EXPECT_EQ (s.hasMoodDefaults(), s.id == "sunshine") << s.id;
        EXPECT_EQ (s.wideNinths, s.id == "sunshine") << s.id;
    }

    EXPECT_EQ (style ("left_turn").specialKind, 1);
    EXPECT_EQ (style ("sunshine").specialKind, 2);
    EXPECT_EQ (style ("balanced").specialKind, 0);

    const auto& spiral = style ("spiral_trance");
    EXPECT_EQ (spiral.colourProfile->thirdChoices, (std::vector<int> { 1, 2, 5 }));
    EXPECT_EQ (spiral.colourProfile->sharpElevenChance, 0.45);
    EXPECT_EQ (spiral.colourProfile->noFifthChance, 0.8);
    EXPECT_EQ (spiral.colourBlock->blockNoFifthChance, 0.75);

    const auto& euphoric = style ("euphoric_haze");
    EXPECT_EQ (euphoric.colourProfile->seventhKind, 11);
    // -1.0 lies outside the 0 to 1 range of a probability, which keeps it distinct from a chance
    // of 0.0.
    EXPECT_EQ (euphoric.colourProfile->noFifthChance, -1.0);
    EXPECT_EQ (euphoric.colourBlock->blockNoFifthChance, -1.0);

    const auto& fast = style ("fast_electro");
    EXPECT_EQ (fast.colourProfile->thirdChance, 0.45);
    EXPECT_EQ (fast.colourProfile->ninthChance, -1.0);
    EXPECT_EQ (fast.colourBlock->susChance, 0.35);
    EXPECT_EQ (fast.colourBlock->blockSeventhChance, 0.25);
    EXPECT_EQ (fast.colourBlock->blockNinthChance, 0.7);
    EXPECT_EQ (fast.colourBlock->blockNoFifthChance, 0.6);

    // The twelve moods are compared by position, so reordering them in the style table fails even
    // if the values stay the same.
    const std::array<double, 12> sunshineMoods { 0.8, 0.75, 0.55, 0.7, 0.5, 0.1, 0.0, 0.5, 0.15, 0.1, 0.6, 0.35 };
    EXPECT_EQ (*style ("sunshine").moodDefaults, sunshineMoods);

    using Set = std::set<std::string>;
    // These sets are exact: giving a flag to one more style fails just as removing it does.
    EXPECT_EQ (idsWhere ([] (const padgen::Style& s) { return s.darker; }), (Set { "forest_fog", "night_dub", "dub_haze" }));
    EXPECT_EQ (idsWhere ([] (const padgen::Style& s) { return s.airier; }),
               (Set { "euphoric_haze", "psychedelic_bloom", "widescreen_glow", "sunshine" }));
    EXPECT_EQ (idsWhere ([] (const padgen::Style& s) { return s.tenser; }),
               (Set { "spiral_trance", "hypnotic_coil", "dystopia", "lattice" }));
}

TEST (Styles, ConsistencyChecksNameTheFaultyStyle)
{
    EXPECT_EQ (thrownMessage ([] {
                   // The one entry does not match, and the message must name the id asked for,
                   // "storm", not one found in the table.
                   std::vector<padgen::Style> table (1);
                   table[0].id = "calm";
                   padgen::detail::styleById (table, "storm");
               }),
               "unknown style storm");

    EXPECT_EQ (thrownMessage ([] {
                   // "calm" passes, so the message has to name the second style. "Dorian" fails on
                   // its capital letter, and the valid "ionian" after it does not rescue the
                   // style.
                   std::vector<padgen::Style> table (2);
                   table[0].id = "calm";
                   table[0].homeScales = { "dorian" };
                   table[1].id = "storm";
                   table[1].homeScales = { "Dorian", "ionian" };
                   padgen::detail::checkHomeScales (table);
               }),
               "style without a valid home scale: storm");

    EXPECT_EQ (thrownMessage ([] {
                   // A style with no home scales at all must be refused as well, not pass because
                   // there was nothing to check.
                   std::vector<padgen::Style> table (1);
                   table[0].id = "empty";
                   padgen::detail::checkHomeScales (table);
               }),
               "style without a valid home scale: empty");

    // The real table has to pass the same check, which shows that the failures above come from the
    // faulty entries.
    EXPECT_EQ (thrownMessage ([] { padgen::detail::checkHomeScales (padgen::styles()); }), "nothing thrown");
}
