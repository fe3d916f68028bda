#pragma once

// The chord generator's 33 character presets: the phrases of scale degrees a
// progression is chained from, the home modes, the default borrow and pedal
// amounts, the special chord colours and the mood biases of each style.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace padgen
{
// How the colour-profile styles replace thirds and add sevenths, ninths and
// sharp elevens. Chances are thresholds for a draw u (the step acts when u is
// greater); a negative chance switches its step off.
struct ColourProfile
{
    double thirdChance = 0.0;
    std::vector<int> thirdChoices; // semitone intervals for a replaced third
    double seventhChance = 0.0;
    int seventhKind = 10; // 10 or 11 semitones
    double ninthChance = 0.0;
    double sharpElevenChance = 0.0;
    double noFifthChance = 0.0;
};

// The colour block that runs after the profile; a negative
// `blockNoFifthChance` switches its last step off.
struct ColourBlock
{
    double susChance = 0.0;
    double blockSeventhChance = 0.0;
    double blockNinthChance = 0.0;
    double blockNoFifthChance = 0.0;
};

struct Style
{
    std::string id;          // lower-case identifier, unique in the table
    std::string name;        // display name
    std::string description; // one line
    std::vector<std::vector<int>> phraseTemplates; // phrases of four 0-based degrees, 0..6
    std::vector<std::string> homeScales;           // mode ids; the first is the style's default mode
    double borrow = 0.25;
    double pedal = 0.0;
    int specialKind = 0; // 0 none, 1 borrowed colours, 2 upper-structure colours, 3 colour profile
    std::optional<ColourProfile> colourProfile;
    std::optional<ColourBlock> colourBlock;
    // bright, warmth, weight, spread, air, tension, melancholy, lush,
    // mystery, thinning, smoothness, anchoring
    std::optional<std::array<double, 12>> moodDefaults;
    bool darker = false;     // melancholy + 0.15, weight - 0.2
    bool airier = false;     // air + 0.15
    bool tenser = false;     // tension + 0.2
    bool wideNinths = false; // forces WIDE voicing, 9THS, one pass and the held top note

    bool blockOn() const { return colourBlock.has_value(); }
    bool hasMoodDefaults() const { return moodDefaults.has_value(); }
};

// The style table in index order (the index is the STYLE parameter's value).
// Built on the first call; a build that throws leaves it unbuilt.
const std::vector<Style>& styles();

// Index of the first style whose id equals `id` exactly, or -1.
int styleIndex (const std::string& id);

namespace detail
{
    // The style with id `id` in `table`; throws std::logic_error
    // "unknown style <id>" when there is none.
    Style& styleById (std::vector<Style>& table, const std::string& id);

    // Throws std::logic_error "style without a valid home scale: <id>" for the
    // first style whose first home scale is missing or names no mode.
    void checkHomeScales (const std::vector<Style>& table);
} // namespace detail
} // namespace padgen
