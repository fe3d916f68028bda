/*
 * Runs one chord through a fixed series of chance steps, each reading the chord as the steps
 * before it left it, so their order matters as much as the draws. Style flags first push four of
 * the moods up or down. Notes added early can be replaced, stripped or thinned out later, and the
 * copy taken at the start is the way back if too little remains.
 */
#include "padgen/Moods.h"

#include "padgen/PyRandom.h"
#include "padgen/Settings.h"
#include "padgen/Styles.h"

#include <algorithm>

namespace padgen
{
Chord applyMood (Chord chord, int root, int /*seventh*/, const Settings& s, const Style& style, PyRandom& rng)
{
    static constexpr int sus[] = { 2, 5 };

    const int majorThird = root + 4, minorThird = root + 3, fifth = root + 7;
    const auto has = [&chord] (int note) { return contains (chord, note); };
    const auto hasThirdLike = [&chord, root]
    {
        int third = 0;
        return findThird (chord, root, third);
    };

    // Clamped after the style's push: tension 0.9 in a tenser style is 1.0, not 1.1.
    const double t = std::clamp (s.tension + (style.tenser ? 0.2 : 0.0), 0.0, 1.0);
    const double m = std::clamp (s.melancholy + (style.darker ? 0.15 : 0.0), 0.0, 1.0);
    const double a = std::clamp (s.air + (style.airier ? 0.15 : 0.0), 0.0, 1.0);
    const double w = std::clamp (s.weight - (style.darker ? 0.2 : 0.0), 0.0, 1.0);
    const Chord incoming = chord;

    // Melancholy colours minor chords only.
    if (has (minorThird) && ! has (majorThird))
    {
        if (m * 0.6 > rng.random())
            addNote (chord, root + 14);
        if (m * 0.3 > rng.random())
            addNote (chord, root + 17);
    }

    if (has (majorThird) && s.lush * 0.5 > rng.random())
    {
        addNote (chord, root + 21);
        addNote (chord, root + 14);
    }

    // findThird also accepts 2 and 5, so a chord without a true third can be changed here, and
    // tension may later turn this 2 into a 5.
    if (hasThirdLike() && a * 0.5 > rng.random())
        replaceThird (chord, root, 2);
    if (a * 0.5 > rng.random())
        addNote (chord, root + 14);

    if (hasThirdLike() && t * 0.4 > rng.random())
        replaceThird (chord, root, 5);
    if (t * 0.4 > rng.random())
    {
        if (has (majorThird) && has (fifth))
            addNote (chord, root + 18);
        else if (has (minorThird) && ! has (majorThird))
            addNote (chord, root + 17);
    }

    if (s.bright > 0.5 && (s.bright - 0.5) * 1.2 > rng.random())
    {
        // A plain major chord brightens to maj7; anything else gets the ninth.
        if (! has (majorThird) || has (minorThird) || (has (root + 6) && ! has (fifth)))
            addNote (chord, root + 14);
        else
            setSeventh (chord, root, 11);
    }
    // Strips intervals above 12, including ninths added by the steps above. At exactly 0.5 neither
    // brightness step draws.
    if (s.bright < 0.5 && (0.5 - s.bright) * 1.2 > rng.random())
        chord.erase (std::remove_if (chord.begin(), chord.end(), [root] (int n) { return n - root > 12; }), chord.end());

    if (s.warmth > 0.5 && (s.warmth - 0.5) * 1.2 > rng.random())
    {
        if (has (majorThird))
            addNote (chord, root + 16);
        else if (has (minorThird))
            addNote (chord, root + 15);
    }
    // The size is tested before the draw, so a two-note chord takes none here or in the
    // light-weight step below.
    if (s.warmth < 0.5 && chord.size() > 2 && (0.5 - s.warmth) > rng.random())
    {
        if (has (majorThird))
            removeNote (chord, majorThird);
        else if (has (minorThird))
            removeNote (chord, minorThird);
    }

    if (w < 0.5 && chord.size() > 2 && (0.5 - w) * 1.2 > rng.random())
    {
        int found = 0;
        if (findFifth (chord, root, found))
            removeNote (chord, found);
    }
    if (w > 0.5 && (w - 0.5) > rng.random())
        addNote (chord, root + 12);

    if (s.mystery * 0.4 > rng.random())
    {
        // Drawn before the third is looked for, so a chord without one uses the same number of
        // draws.
        const auto j = rng.randbelow (2);
        if (hasThirdLike())
            replaceThird (chord, root, sus[j]);
    }

    sortUnique (chord);

    if (chord.size() > 3 && s.thinning * 0.5 > rng.random())
    {
        // Never the lowest or the highest note.
        const auto k = rng.randbelow ((std::int64_t) chord.size() - 2);
        // For four notes k is 0 or 1, so index 1 or 2 goes.
        chord.erase (chord.begin() + (std::ptrdiff_t) k + 1);
    }

    sortUnique (chord);

    if (chord.size() < 2)
        return incoming;
    return chord;
}
} // namespace padgen
