/*
 * Builds the table of chord styles from constant rows and looks styles up by id. One list names
 * every style with its phrases, home modes and amounts; a second gives some of them a colour
 * profile and block, joined by id. buildStyles merges both into one vector, checks that each
 * style's first home mode resolves, then sets the remaining flags by hand. styles() keeps the
 * result for the whole run and styleIndex searches it. A misspelled id in a later step surfaces as
 * a logic_error when the table is built.
 */
#include "padgen/Styles.h"

#include "padgen/Modes.h"

#include <stdexcept>

namespace padgen
{
namespace
{
    // One line of the main table, its fields in brace order. Borrow and pedal are neighbouring
    // doubles, so swapping the two in a row still compiles.
    struct BaseRow
    {
        // The join key: buildStyles finds the style again by this text.
        const char* id;
        const char* name;
        const char* description;
        std::vector<std::vector<int>> phrases;
        std::vector<std::string> homeScales;
        double borrow;
        double pedal;
    };

    // Every style in table order: who it is, its phrases, its home modes and
    // its default borrow and pedal amounts.
    const std::vector<BaseRow>& baseRows()
    {
        // Row order is the style index: balanced is 0, ambient 1, sunshine 32. A row added
        // anywhere but at the end shifts the ones after it, so a stored style number would select
        // another style. Phrase counts differ, from three in dark to ten in electro_circuit, and a
        // phrase need not start on degree 0, as { 5, 6, 0, 4 } shows.
        static const std::vector<BaseRow> rows {
            { "balanced", "Balanced", "Balanced, even-handed chord motion.",
              { { 0, 5, 6, 4 }, { 0, 3, 4, 6 }, { 0, 2, 3, 4 }, { 0, 5, 3, 6 } },
              { "aeolian", "dorian", "ionian" }, 0.25, 0.1 },
            { "ambient", "Ambient", "Soft floating pads with open drift.",
              { { 0, 2, 5, 3 }, { 0, 4, 2, 6 }, { 0, 5, 2, 3 }, { 0, 3, 5, 6 }, { 0, 6, 3, 5 } },
              { "dorian", "aeolian", "lydian" }, 0.25, 0.4 },
            { "off_axis", "Off-Axis", "Off-center harmonic movement.",
              { { 0, 1, 6, 3 }, { 2, 6, 1, 5 }, { 0, 6, 1, 4 } },
              { "lydian", "dorian", "mixolydian" }, 0.35, 0.2 },
            { "dark", "Dark", "Darker minor-weighted progressions.",
              { { 0, 6, 5, 4 }, { 0, 3, 6, 2 }, { 0, 5, 3, 2 } },
              { "aeolian", "phrygian", "harmonic_minor" }, 0.35, 0.3 },
            { "dystopia", "Dystopia", "Tense, uneasy, futuristic harmony.",
              { { 0, 1, 6, 2 }, { 0, 6, 1, 5 }, { 2, 1, 6, 0 } },
              { "phrygian", "locrian", "harmonic_minor" }, 0.4, 0.3 },
            { "jazz_color", "Jazz Color", "Richer, more colorful chord movement.",
              { { 0, 2, 5, 1 }, { 0, 4, 1, 5 }, { 2, 5, 1, 4 } },
              { "dorian", "melodic_minor", "mixolydian" }, 0.4, 0 },
            { "emotional", "Emotional", "Melancholic but musical chord flow.",
              { { 0, 4, 5, 3 }, { 0, 3, 5, 4 }, { 0, 5, 4, 3 } },
              { "aeolian", "dorian" }, 0.4, 0.1 },
            { "uplifting", "Uplifting", "Brighter, rising harmonic movement.",
              { { 0, 4, 5, 6 }, { 0, 3, 4, 5 }, { 0, 5, 6, 4 } },
              { "ionian", "lydian", "mixolydian" }, 0.3, 0.1 },
            { "tender", "Tender", "Tender, descending minor flavor.",
              { { 0, 3, 4, 3 }, { 0, 5, 3, 4 }, { 0, 2, 3, 1 } },
              { "aeolian", "dorian" }, 0.35, 0.15 },
            { "introspective", "Introspective", "Reflective, inward-looking harmony.",
              { { 0, 3, 2, 3 }, { 0, 5, 2, 4 }, { 0, 2, 4, 3 } },
              { "dorian", "aeolian" }, 0.3, 0.25 },
            { "orbital_drift", "Orbital Drift", "Suspended cosmic drift.",
              { { 0, 2, 1, 5 }, { 0, 6, 2, 5 }, { 0, 1, 2, 6 } },
              { "lydian", "dorian" }, 0.3, 0.4 },
            { "left_turn", "Left Turn", "Sudden chromatic turns into distant colors.",
              { { 0, 5, 2, 6 }, { 0, 3, 5, 4 }, { 0, 1, 5, 2 }, { 0, 3, 2, 6 } },
              { "dorian", "aeolian", "mixolydian" }, 0.5, 0.1 },
            { "faded_film", "Faded Film", "Nostalgic, hazy, warped-tape mood.",
              { { 0, 2, 4, 2 }, { 0, 3, 5, 3 }, { 0, 2, 5, 4 } },
              { "mixolydian", "dorian", "ionian" }, 0.45, 0.15 },
            { "lattice", "Lattice", "Abstract, mechanical harmonic shapes.",
              { { 0, 1, 5, 2 }, { 0, 6, 2, 1 }, { 0, 3, 1, 6 } },
              { "phrygian", "dorian", "whole_tone" }, 0.3, 0.2 },
            { "art_house", "Art House", "Cinematic art-pop movement.",
              { { 0, 4, 1, 5 }, { 0, 3, 6, 2 }, { 0, 5, 1, 4 } },
              { "dorian", "aeolian", "lydian" }, 0.45, 0.15 },
            { "prog_horizon", "Prog Horizon", "Classic widescreen synth motion.",
              { { 0, 4, 2, 5 }, { 0, 5, 3, 6 }, { 0, 2, 4, 1 } },
              { "aeolian", "dorian", "mixolydian" }, 0.35, 0.2 },
            { "forest_fog", "Forest Fog", "Foggy, hypnotic, slow bloom.",
              { { 0, 5, 4, 5 }, { 0, 5, 3, 5 }, { 0, 4, 5, 4 } },
              { "dorian", "aeolian" }, 0.2, 0.5 },
            { "night_dub", "Night Dub", "Deep, reflective, dubby atmosphere.",
              { { 0, 5, 3, 5 }, { 0, 6, 5, 3 }, { 0, 3, 5, 6 } },
              { "dorian", "aeolian" }, 0.15, 0.5 },
            { "electro_circuit", "Electro Circuit", "Machine-soul electro pads.",
              { { 0, 6, 5, 6 }, { 0, 2, 6, 5 }, { 0, 5, 6, 4 }, { 0, 3, 6, 0 },
                { 0, 6, 0, 5 }, { 0, 4, 5, 4 }, { 0, 1, 6, 5 }, { 0, 2, 3, 6 }, { 5, 6, 0, 0 }, { 0, 6, 3, 5 } },
              { "dorian", "phrygian", "aeolian", "harmonic_minor", "melodic_minor" }, 0.25, 0.2 },
            { "fast_electro", "Fast Electro", "Punchier, faster electro stabs and pads.",
              { { 0, 6, 5, 4 }, { 0, 4, 6, 5 }, { 0, 6, 0, 5 }, { 0, 5, 6, 5 }, { 0, 3, 6, 4 }, { 5, 6, 0, 4 } },
              { "dorian", "phrygian", "aeolian" }, 0.2, 0.1 },
            { "abyssal", "Abyssal", "Deep-water electro melancholy.",
              { { 0, 6, 5, 6 }, { 0, 1, 6, 5 }, { 0, 2, 6, 5 }, { 0, 6, 3, 5 }, { 0, 3, 6, 0 }, { 5, 6, 0, 0 } },
              { "dorian", "phrygian", "aeolian", "harmonic_minor", "melodic_minor" }, 0.3, 0.3 },
            { "chrome_soul", "Chrome Soul", "Warm, emotive, machine-made chord glow.",
              { { 0, 4, 5, 4 }, { 0, 5, 6, 4 }, { 0, 2, 5, 6 }, { 0, 3, 5, 4 }, { 0, 6, 5, 4 }, { 0, 4, 6, 5 } },
              { "dorian", "aeolian", "melodic_minor", "mixolydian" }, 0.35, 0.1 },
            { "euphoric_haze", "Euphoric Haze", "Melodic, euphoric, psychedelic lift.",
              { { 0, 2, 5, 6 }, { 0, 4, 6, 5 }, { 0, 2, 4, 6 }, { 0, 5, 6, 3 }, { 0, 3, 5, 6 }, { 0, 2, 6, 4 } },
              { "ionian", "lydian", "mixolydian", "dorian", "melodic_minor" }, 0.3, 0.3 },
            { "psychedelic_bloom", "Psychedelic Bloom", "Psychedelic melodic techno emotion.",
              { { 0, 2, 5, 4 }, { 0, 4, 5, 2 }, { 0, 5, 3, 4 }, { 0, 2, 4, 5 }, { 0, 3, 5, 2 }, { 0, 4, 2, 5 } },
              { "dorian", "aeolian", "mixolydian", "melodic_minor" }, 0.3, 0.3 },
            { "spiral_trance", "Spiral Trance", "Spiraling, suspended, trippy harmony.",
              { { 0, 2, 6, 4 }, { 0, 1, 5, 6 }, { 0, 3, 6, 4 }, { 0, 2, 5, 1 }, { 0, 6, 3, 4 }, { 0, 4, 1, 5 } },
              { "lydian", "mixolydian", "dorian", "melodic_minor", "whole_tone" }, 0.25, 0.4 },
            { "anthem_drive", "Anthem Drive", "Big, emotional, driving pad motion.",
              { { 0, 5, 6, 4 }, { 0, 6, 5, 4 }, { 0, 3, 5, 4 }, { 0, 2, 5, 6 }, { 0, 5, 3, 4 }, { 0, 4, 5, 6 } },
              { "dorian", "aeolian", "mixolydian", "melodic_minor" }, 0.35, 0.1 },
            { "widescreen_glow", "Widescreen Glow", "Warm widescreen melancholic lift.",
              { { 0, 5, 6, 4 }, { 0, 3, 5, 4 }, { 0, 5, 4, 3 }, { 0, 2, 5, 4 }, { 0, 4, 5, 3 }, { 0, 5, 6, 3 } },
              { "dorian", "aeolian", "mixolydian", "melodic_minor" }, 0.4, 0.15 },
            { "midnight_anthem", "Midnight Anthem", "Urgent, anthemic rave melancholy.",
              { { 0, 6, 5, 4 }, { 0, 5, 6, 4 }, { 0, 3, 6, 4 }, { 0, 6, 4, 5 }, { 0, 4, 6, 5 }, { 0, 5, 3, 4 } },
              { "dorian", "aeolian", "phrygian", "melodic_minor" }, 0.35, 0.15 },
            { "nocturne_roll", "Nocturne Roll", "Dreamy, nocturnal, rolling sadness.",
              { { 0, 5, 3, 4 }, { 0, 3, 5, 2 }, { 0, 2, 5, 4 }, { 0, 5, 4, 2 }, { 0, 4, 2, 5 }, { 0, 3, 4, 5 } },
              { "dorian", "aeolian", "mixolydian", "melodic_minor" }, 0.4, 0.2 },
            { "hypnotic_coil", "Hypnotic Coil", "Darker hypnotic suspended tension.",
              { { 0, 1, 5, 4 }, { 0, 3, 6, 4 }, { 0, 2, 5, 1 }, { 0, 6, 3, 4 }, { 0, 1, 6, 5 }, { 0, 3, 5, 1 } },
              { "phrygian", "dorian", "harmonic_minor", "melodic_minor" }, 0.25, 0.5 },
            { "dub_haze", "Dub Haze", "Reduced, deep dub-techno haze.",
              { { 0, 5, 3, 5 }, { 0, 6, 5, 3 }, { 0, 3, 5, 6 }, { 0, 5, 4, 5 }, { 0, 6, 4, 3 }, { 0, 3, 4, 5 } },
              { "aeolian", "dorian", "harmonic_minor", "melodic_minor" }, 0.15, 0.5 },
            { "wistful_minimal", "Wistful Minimal", "Soft, wistful minimal-house dreaminess.",
              { { 0, 2, 5, 3 }, { 0, 4, 5, 3 }, { 0, 3, 5, 2 }, { 0, 2, 4, 5 }, { 0, 5, 3, 4 }, { 0, 4, 2, 5 } },
              { "dorian", "aeolian", "mixolydian", "melodic_minor" }, 0.35, 0.2 },
            { "sunshine", "Sunshine", "Glowing nostalgic pads with open maj7, maj9, add9 and suspended upper voices.",
              { { 0, 4, 3, 5 }, { 0, 5, 3, 4 }, { 0, 2, 4, 3 }, { 0, 4, 5, 3 }, { 0, 3, 5, 4 }, { 0, 2, 5, 4 }, { 0, 4, 2, 5 }, { 0, 3, 4, 2 } },
              { "lydian" }, 0.3, 0.2 },
        };
        return rows;
    }

    // Extra colour for the style named by `id`, which must also stand in baseRows, or styleById
    // throws during the build.
    struct ColourRow
    {
        const char* id;
        ColourProfile profile;
        ColourBlock block;
    };

    // The styles that colour their chords by profile and block.
    const std::vector<ColourRow>& colourRows()
    {
        // By the rule in Styles.h a step acts when its draw is greater than the number, so a
        // larger number makes the step rarer and -1 turns it off. fast_electro, for example, has
        // no ninth in its profile (-1), yet its block still has a ninth threshold of 0.7. Row
        // order has no effect here, since rows are matched by id.
        static const std::vector<ColourRow> rows {
            { "electro_circuit", { 0.55, { 2, 5 }, 0.45, 10, 0.6, -1, 0.72 }, { 0.45, 0.35, 0.45, 0.72 } },
            { "fast_electro", { 0.45, { 2, 5 }, 0.55, 10, -1, -1, 0.78 }, { 0.35, 0.25, 0.7, 0.6 } },
            { "abyssal", { 0.55, { 2, 5 }, 0.45, 10, 0.6, -1, 0.72 }, { 0.45, 0.35, 0.45, 0.72 } },
            { "chrome_soul", { 0.5, { 2, 4, 5 }, 0.35, 10, 0.5, -1, -1 }, { 0.55, 0.2, 0.3, -1 } },
            { "euphoric_haze", { 0.35, { 2, 4 }, 0.25, 11, 0.4, -1, -1 }, { 0.4, 0.25, 0.2, -1 } },
            { "psychedelic_bloom", { 0.45, { 2, 4, 5 }, 0.3, 10, 0.35, -1, 0.75 }, { 0.45, 0.25, 0.25, 0.65 } },
            { "spiral_trance", { 0.3, { 1, 2, 5 }, 0.25, 10, 0.3, 0.45, 0.8 }, { 0.35, 0.2, 0.15, 0.75 } },
            { "anthem_drive", { 0.35, { 2, 5 }, 0.25, 10, 0.3, -1, -1 }, { 0.35, 0.2, 0.25, -1 } },
            { "widescreen_glow", { 0.35, { 2, 4, 5 }, 0.2, 10, 0.25, -1, -1 }, { 0.4, 0.2, 0.2, -1 } },
            { "midnight_anthem", { 0.3, { 2, 5 }, 0.25, 10, 0.5, -1, 0.75 }, { 0.35, 0.2, 0.35, 0.7 } },
            { "nocturne_roll", { 0.4, { 2, 4, 5 }, 0.25, 10, 0.35, -1, -1 }, { 0.45, 0.25, 0.3, -1 } },
            { "hypnotic_coil", { 0.3, { 1, 2, 5 }, 0.3, 10, 0.35, 0.45, -1 }, { 0.35, 0.2, 0.2, 0.75 } },
            { "dub_haze", { 0.45, { 2, 5 }, 0.35, 10, 0.3, -1, 0.75 }, { 0.45, 0.25, 0.3, 0.7 } },
            { "wistful_minimal", { 0.45, { 2, 4, 5 }, 0.25, 10, 0.4, -1, -1 }, { 0.45, 0.25, 0.3, -1 } },
        };
        return rows;
    }

    // Same order as Settings::moods(): bright 0.8, warmth 0.75, weight 0.55 and so on to anchoring
    // 0.35. Only position ties a number to its mood, so a reordering there must be repeated here.
    constexpr std::array<double, 12> sunshineMoods { 0.8, 0.75, 0.55, 0.7, 0.5, 0.1, 0.0, 0.5, 0.15, 0.1, 0.6, 0.35 };

    // Works in passes: create the styles, add colours, add home modes and amounts, check, then set
    // flags. Creation comes first because the later passes find their style by id in the table.
    std::vector<Style> buildStyles()
    {
        std::vector<Style> table;
        // No style is added after the first loop, so the references that styleById returns below
        // stay valid.
        table.reserve (baseRows().size());

        for (const auto& row : baseRows())
        {
            Style style;
            style.id = row.id;
            style.name = row.name;
            style.description = row.description;
            style.phraseTemplates = row.phrases;
            table.push_back (std::move (style));
        }

        // Styles without a colour row keep both optionals empty, so blockOn() is false for them.
        for (const auto& row : colourRows())
        {
            auto& style = detail::styleById (table, row.id);
            style.specialKind = 3;
            style.colourProfile = row.profile;
            style.colourBlock = row.block;
        }

        // Replaces the struct's starting 0.25 and 0.0 for every style; jazz_color ends at borrow
        // 0.4 and pedal 0.
        for (const auto& row : baseRows())
        {
            auto& style = detail::styleById (table, row.id);
            style.homeScales = row.homeScales;
            style.borrow = row.borrow;
            style.pedal = row.pedal;
        }

        // Has to follow the loop above: before it the homeScales are empty and the check would
        // throw for the first style.
        detail::checkHomeScales (table);

        // left_turn and sunshine have no colour row, so kinds 1 and 2 overwrite no 3.
        detail::styleById (table, "left_turn").specialKind = 1;

        // The one style with mood defaults, which applyStyleDefaults copies unless keepMood is
        // set. The other styles leave the moods as they are.
        auto& sunshine = detail::styleById (table, "sunshine");
        sunshine.specialKind = 2;
        sunshine.wideNinths = true;
        sunshine.airier = true;
        sunshine.moodDefaults = sunshineMoods;

        // Flags add to what a style already has: dub_haze becomes darker and keeps its colour
        // profile.
        for (const char* id : { "forest_fog", "night_dub", "dub_haze" })
            detail::styleById (table, id).darker = true;
        for (const char* id : { "euphoric_haze", "psychedelic_bloom", "widescreen_glow" })
            detail::styleById (table, id).airier = true;
        for (const char* id : { "spiral_trance", "hypnotic_coil", "dystopia", "lattice" })
            detail::styleById (table, id).tenser = true;

        return table;
    }
} // namespace

namespace detail
{
    // Linear search that returns a reference into `table`, so callers edit the entry in place. The
    // reference dies if the vector later reallocates.
    Style& styleById (std::vector<Style>& table, const std::string& id)
    {
        for (auto& style : table)
            if (style.id == id)
                return style;
        throw std::logic_error ("unknown style " + id);
    }

    // Looks up just the first home scale, the one applyStyleDefaults turns into the mode. Later
    // entries in a list are not resolved here.
    void checkHomeScales (const std::vector<Style>& table)
    {
        // The empty test comes first so that front() is not called on an empty vector.
        for (const auto& style : table)
            if (style.homeScales.empty() || modeIndex (style.homeScales.front()) == -1)
                throw std::logic_error ("style without a valid home scale: " + style.id);
    }
} // namespace detail

const std::vector<Style>& styles()
{
    // A function-local static is built on first use, and C++ makes concurrent first callers wait
    // for it. The table is const from then on, so references to its styles last until the program
    // shuts down.
    static const std::vector<Style> table = buildStyles();
    return table;
}

// Case-sensitive linear scan: "ambient" gives 1, while "Ambient" is a display name and gives -1.
// Test for -1 before storing the result in Settings::style, because applyStyleDefaults casts it to
// size_t and at() then throws.
int styleIndex (const std::string& id)
{
    const auto& table = styles();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id)
            return (int) i;
    return -1;
}
} // namespace padgen
