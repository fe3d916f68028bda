/*
 * Turns settings into voiced chords in two stages. generate first asks buildDegrees for scale
 * degrees, then hands them to buildProgression, which stacks thirds on each degree, sends the
 * chord through the style's special step, the colour block and the moods, and then leads and
 * voices it. The tones of a chord before voicing guide the next one. The stages share `rng`, so
 * adding, removing or reordering a draw changes what follows, the two sub-seeds included. Chances
 * appear both as `p > draw` and as `draw > threshold`; in the second form a larger value fires
 * less often.
 */
#include "padgen/Generator.h"

#include "padgen/Modes.h"
#include "padgen/Moods.h"
#include "padgen/Styles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace padgen
{
namespace
{
// Where a home mode borrows its chords from; drawn uniformly, so a repeated
// id weighs double.
std::vector<std::string> borrowSources (const std::string& home)
{
    if (home == "ionian") return { "aeolian", "aeolian", "mixolydian", "dorian" };
    if (home == "lydian") return { "ionian", "aeolian", "mixolydian" };
    if (home == "dorian") return { "aeolian", "mixolydian", "melodic_minor" };
    if (home == "aeolian") return { "dorian", "harmonic_minor", "phrygian", "ionian" };
    if (home == "phrygian") return { "aeolian", "phrygian_dominant", "locrian" };
    if (home == "locrian") return { "phrygian", "aeolian" };
    if (home == "harmonic_minor") return { "aeolian", "dorian", "phrygian" };
    if (home == "melodic_minor") return { "dorian", "aeolian", "ionian" };
    if (home == "mixolydian") return { "aeolian", "dorian", "ionian" };
    if (home == "phrygian_dominant") return { "phrygian", "aeolian" };
    if (home == "double_harmonic") return { "phrygian", "aeolian" };
    // Whole tone, the pentatonics and enigmatic have no sources. buildProgression tests for the
    // empty list before drawing from it, since randbelow throws on 0.
    return {};
}

constexpr int susIntervals[] = { 2, 5 };
constexpr int upperIntervals[] = { 2, 4, 5 };

// Of note's octave shifts -24..+24 the one nearest `ref`, the lower on a tie.
int nearestShift (int note, int ref)
{
    // Starts at the lowest shift and moves on only when strictly nearer: note 60 against ref 66
    // stays 60, although 72 is as close.
    int best = note - 24;
    for (int shift = -12; shift <= 24; shift += 12)
        if (std::abs (note + shift - ref) < std::abs (best - ref))
            best = note + shift;
    return best;
}

int sumOf (const std::vector<int>& notes)
{
    int sum = 0;
    for (int n : notes)
        sum += n;
    return sum;
}

// Substitutes for a tonic: 5 then 2 when the draw says so, else 2 then 5.
void substituteCandidates (double v, int& first, int& second)
{
    first = 0.5 > v ? 5 : 2;
    second = 0.5 > v ? 2 : 5;
}
} // namespace

void Generator::generate (const Settings& settings)
{
    const auto degrees = buildDegrees (settings);
    auto progression = buildProgression (settings, degrees, (int) degrees.size());
    chords = std::move (progression.chords);
    clipSeed = rng.subSeed();
    melodySeed = rng.subSeed();
}

std::vector<int> Generator::buildDegrees (const Settings& settings)
{
    const auto& style = styles().at ((size_t) settings.style);
    const auto& templates = style.phraseTemplates;
    const auto n = (std::int64_t) templates.size();
    const int phrases = std::max (1, settings.phrases);

    std::vector<int> degrees;
    const auto append = [&degrees, &templates] (std::int64_t t)
    {
        const auto& phrase = templates[(size_t) t];
        degrees.insert (degrees.end(), phrase.begin(), phrase.end());
    };

    switch (settings.phraseMode)
    {
        case 0:
            append (rng.randbelow (n));
            break;
        case 1:
        {
            // Consecutive templates from a random start, wrapping round: with 5 templates, w = 3
            // and 4 phrases the order is 3, 4, 0, 1.
            const auto w = rng.randbelow (n);
            for (int j = 0; j < phrases; ++j)
                append ((w + j) % n);
            break;
        }
        case 2:
            for (int j = 0; j < phrases; ++j)
                append (rng.randbelow (n));
            break;
        default:
        {
            // A walk: stay, step to the next template or jump anywhere.
            auto w = rng.randbelow (n);
            for (int j = 0; j < phrases; ++j)
            {
                append (w);
                // Drawn after the last phrase too, so skipping it there would shift every later
                // draw.
                const auto step = rng.randbelow (3);
                if (step == 2)
                    w = rng.randbelow (n);
                else if (step == 1)
                    w = (w + 1) % n;
            }
            break;
        }
    }

    const int variation = settings.tonicVariation;
    if (variation == 0)
        return degrees;

    auto& d = degrees;
    const int length = (int) d.size();

    // Phrases that start on the tonic are rotated so that not every phrase
    // opens on it, avoiding a repeat across the phrase boundary.
    if (length >= 4)
    {
        // Works on groups of four degrees whatever the template lengths; a shorter rest at the end
        // is left alone. Variation 1 spares the opening group.
        for (int k = (variation == 1 ? 1 : 0); k < length / 4; ++k)
        {
            const auto group = d.begin() + 4 * k;
            if (group[0] != 0)
                continue;
            // The new first degree is group[u]. For { 0, 3, 4, 5 } u = 2 gives { 4, 5, 0, 3 }; if
            // the degree before the group is 4, u becomes 3 and the result is { 5, 0, 3, 4 }.
            auto u = rng.randbelow (3) + 1;
            if (k > 0 && group[u] == d[(size_t) (4 * k - 1)])
                u = (u % 3) + 1;
            std::rotate (group, group + u, group + 4);
        }
    }

    const auto clashes = [&d, length] (int j, int candidate)
    {
        return (j > 0 && candidate == d[(size_t) j - 1]) || (j + 1 < length && candidate == d[(size_t) j + 1]);
    };

    if (length > 4 || (variation == 2 && length > 0))
    {
        const double p = variation == 2 ? 0.7 : 0.5;
        for (int j = (variation == 2 ? 0 : 4); j < length; ++j)
        {
            if (d[(size_t) j] != 0)
                continue;
            if (! (p > rng.random()))
                continue;
            int first = 0, second = 0;
            substituteCandidates (rng.random(), first, second);

            // The first degree has at most a right-hand neighbour. Further on, a tonic between 5
            // and 2 clashes with both candidates and becomes 4.
            if (j == 0)
                d[0] = (length > 1 && first == d[1]) ? second : first;
            else if (! clashes (j, first))
                d[(size_t) j] = first;
            else if (! clashes (j, second))
                d[(size_t) j] = second;
            else
                d[(size_t) j] = clashes (j, 4) ? 0 : 4;
        }
    }

    // A closing tonic that survived the roll above is replaced for certain. Only the degree before
    // it can clash: if that is 5 and 5 was drawn first, the last degree becomes 2.
    if (variation != 2 && length > 4 && d.back() == 0)
    {
        int first = 0, second = 0;
        substituteCandidates (rng.random(), first, second);
        const int before = d[(size_t) length - 2];
        if (first != before)
            d.back() = first;
        else if (second != before)
            d.back() = second;
        else
            d.back() = before == 4 ? 0 : 4;
    }

    return degrees;
}

void Generator::buildSpecialChord (Chord& chord, int& root, int& seventh, int degree, const Settings& settings,
                                   const Style& style)
{
    const int base = settings.key + 12 * settings.octave;

    switch (style.specialKind)
    {
        case 1:
        {
            // Borrowed colours: the Neapolitan chord on degree 1, the minor
            // fourth on degree 3, then sus and added minor-second colours.
            if (degree == 1 || degree == 3)
            {
                const bool neapolitan = degree == 1;
                // Built from the key, not the scale, so it replaces a borrowed chord too. With
                // base 60 degree 1 becomes 61, 65, 68 and degree 3 becomes 65, 68, 72; the root
                // moves along because later steps count intervals from it.
                chord = neapolitan ? Chord { base + 1, base + 5, base + 8 } : Chord { base + 5, base + 8, base + 12 };
                root = chord.front();
                seventh = neapolitan ? 11 : 10;
                if (settings.size != 0)
                    chord.push_back (root + seventh);
                if (settings.size == 2)
                    chord.push_back (root + 14);
            }
            if (rng.random() > 0.6)
                replaceThird (chord, root, susIntervals[rng.randbelow (2)]);
            if (rng.random() > 0.7)
                addNote (chord, root + 1);
            break;
        }
        case 2:
        {
            // Looked up before the third and the upper notes change, so the removal at the end
            // hits the chord's own fifth.
            int fifth = 0;
            const bool hasFifth = findFifth (chord, root, fifth);
            replaceThird (chord, root, upperIntervals[rng.randbelow (3)]);
            // A chord with interval 6 and no 7 keeps the seventh it came with: 0, 3, 6, 10 with
            // its third raised to 4 stays at 10 instead of going to 11.
            if (! contains (chord, root + 3) && (! contains (chord, root + 6) || contains (chord, root + 7)))
                setSeventh (chord, root, 11);
            addNote (chord, root + 14);
            if (0.55 > rng.random())
                addNote (chord, root + 16);
            if (0.35 > rng.random())
                addNote (chord, root + 19);
            // The draw stands before hasFifth so that it is taken with or without a fifth.
            if (0.3 > rng.random() && hasFifth)
                removeNote (chord, fifth);
            break;
        }
        case 3:
        {
            if (! style.colourProfile.has_value())
                break;
            const auto& profile = *style.colourProfile;
            int fifth = 0;
            const bool hasFifth = findFifth (chord, root, fifth);

            if (rng.random() > profile.thirdChance)
            {
                const auto pick = rng.randbelow ((std::int64_t) profile.thirdChoices.size());
                replaceThird (chord, root, profile.thirdChoices[(size_t) pick]);
            }
            if (rng.random() > profile.seventhChance)
            {
                int kind = profile.seventhKind;
                // A major seventh is lowered to 10 over a minor third or a diminished fifth. The
                // third may just have been replaced, so the test reads the chord as it now stands.
                if (kind == 11 && (contains (chord, root + 3) || (contains (chord, root + 6) && ! contains (chord, root + 7))))
                    kind = 10;
                setSeventh (chord, root, kind);
                seventh = kind;
            }
            // A negative chance switches the colour off and takes no draw.
            if (profile.ninthChance >= 0.0 && rng.random() > profile.ninthChance)
                addNote (chord, root + 14);
            if (profile.sharpElevenChance >= 0.0 && rng.random() > profile.sharpElevenChance)
                addNote (chord, root + 18);
            if (profile.noFifthChance >= 0.0 && rng.random() > profile.noFifthChance && hasFifth)
                removeNote (chord, fifth);
            break;
        }
        default:
            break;
    }

    sortUnique (chord);
}

void Generator::applyColourBlock (Chord& chord, int root, int seventh, const Settings& s, const Style& style)
{
    bool sus = s.forceSus2, addSeventh = false, addNinth = false, noFifth = s.omitFifth;

    if (style.colourBlock.has_value())
    {
        const auto& block = *style.colourBlock;
        if (! (s.forceSus2 || s.forceSus4))
            sus = rng.random() > block.susChance;
        const double u1 = rng.random();
        const double u2 = rng.random();
        addSeventh = u1 > block.blockSeventhChance;
        addNinth = u2 > block.blockNinthChance;
        if (! s.omitFifth && block.blockNoFifthChance >= 0.0)
            noFifth = rng.random() > block.blockNoFifthChance;
    }

    sortUnique (chord);
    if (sus)
        replaceThird (chord, root, 2);
    else if (s.forceSus4)
        replaceThird (chord, root, 5);

    // Searched after the sus step, so omitThird also removes a sus tone, which findThird accepts
    // as a third. The size checks keep two notes: a triad 0, 4, 7 with both omissions loses the 4
    // and keeps the 7.
    int third = 0, fifth = 0;
    const bool hasThird = findThird (chord, root, third);
    const bool hasFifth = findFifth (chord, root, fifth);

    if (s.omitThird && hasThird && chord.size() > 2)
        removeNote (chord, third);
    if (noFifth && hasFifth && chord.size() > 2)
        removeNote (chord, fifth);

    if (addSeventh)
    {
        const bool hasSeventh = std::any_of (chord.begin(), chord.end(), [root] (int n)
                                             {
                                                 const int iv = n - root;
                                                 return iv == 10 || iv == 11 || iv == 22 || iv == 23;
                                             });
        if (! hasSeventh)
            addNote (chord, root + seventh);
    }
    if (addNinth)
        addNote (chord, root + 14);

    sortUnique (chord);
}

Chord Generator::applyMood (Chord chord, int root, int seventh, const Settings& settings, const Style& style)
{
    return padgen::applyMood (std::move (chord), root, seventh, settings, style, rng);
}

Chord Generator::leadVoices (const Chord& chord, const std::vector<int>& previous, const Settings& settings)
{
    if (previous.empty() || chord.empty())
        return chord;

    // Smoothness 0, 0.5 and 1 give 12, 8 and 5 semitones. The octave choice below already lands
    // within 6 of ref unless ref is more than 30 semitones from the tone, so with a threshold of 6
    // or more only such distant tones count as leaps.
    const int threshold = std::max (2, (int) std::trunc (12.0 - 7.0 * settings.smoothness));
    Chord out;

    for (size_t j = 0; j < chord.size(); ++j)
    {
        const int ref = previous[j % previous.size()];
        int cand = nearestShift (chord[j], ref);

        // A far leap may be swapped for another chord tone that lands nearer.
        if (std::abs (cand - ref) > threshold && rng.random() > settings.anchoring)
        {
            for (int e : chord)
            {
                const int shifted = nearestShift (e, ref);
                if (! contains (out, shifted) && std::abs (shifted - ref) < std::abs (cand - ref))
                    cand = shifted;
            }
        }

        if (contains (out, cand))
        {
            for (int alternative : { cand + 12, cand - 12, cand + 24, cand - 24 })
                if (! contains (out, alternative))
                {
                    cand = alternative;
                    break;
                }
        }
        out.push_back (cand);
    }

    // Keep the register near the chord as stacked: the mean may move by 7 at
    // most, compared on the sums (out has one note per chord note) so that a
    // difference of exactly 7 stays put.
    const int target = sumOf (chord);
    const int limit = 7 * (int) chord.size();
    // One pass moves the mean by 12, less than the 14 semitones between the two limits, so no pass
    // jumps across the window and the loops end. For three notes the limit is 21: an excess of 30
    // becomes -6.
    while (sumOf (out) - target > limit)
        for (auto& n : out)
            n -= 12;
    while (sumOf (out) - target < -limit)
        for (auto& n : out)
            n += 12;

    return out;
}

Chord Generator::voiceChord (const std::vector<int>& tones, const Settings& s) const
{
    Chord v = tones;
    std::sort (v.begin(), v.end());
    if (v.size() <= 1)
        return v;

    const size_t n = v.size();
    switch (s.voicing)
    {
        case openVoicing:
            // 60, 64, 67, 71 becomes 60, 76, 67, 83.
            for (size_t i = 1; i < n; i += 2)
                v[i] += 12;
            break;
        case wideVoicing:
            for (size_t i = 1; i < n; ++i)
                v[i] += i < 3 ? 12 : 24;
            break;
        case highVoicing:
            for (size_t i = 1; i < n; ++i)
                v[i] += 12;
            break;
        case lowClusterVoicing:
            // Drops the third note and those above it, possibly below the first: 60, 64, 67
            // becomes 60, 64, 55.
            if (n >= 3)
                for (size_t i = 2; i < n; ++i)
                    v[i] -= 12;
            break;
        default:
            break;
    }

    if (s.spread >= 1.0 / 3.0)
        for (size_t i = 1; i < n; i += 2)
            v[i] += s.spread >= 2.0 / 3.0 ? 24 : 12;

    // The note that was highest before the shifts moves with brightness.
    if (s.bright > 0.8)
        v.back() += 12;
    else if (s.bright < 0.2)
        v.back() -= 12;

    // Folding can bring two notes together (100 and 112 both end at 100), so the result may have
    // fewer notes than the tones.
    for (auto& note : v)
        note = foldIntoRange (note);
    sortUnique (v);
    return v;
}

Progression Generator::buildProgression (const Settings& settings, const std::vector<int>& degrees, int count)
{
    Progression result;
    // The held note is state of the object; without this reset a second progression would hold the
    // top note of the first.
    hasHeldNote = false;
    heldNote = 0;
    if (degrees.empty() || count <= 0)
        return result;

    const auto& style = styles().at ((size_t) settings.style);
    const auto home = buildScale (settings.key, settings.mode, settings.octave);
    // The index needs no check here, since buildScale above throws for a mode outside the table.
    const auto borrowList = borrowSources (modes()[(size_t) settings.mode].id);
    const double pBorrow = std::clamp (settings.borrow, 0.0, 1.0) * 0.45;
    const double pPedal = std::clamp (settings.pedal, 0.0, 1.0) * 0.6;
    const int base = settings.key + 12 * settings.octave;
    const size_t length = degrees.size();

    // The phrase's pedal: none, about to start on this chord, or holding a note.
    enum class Pedal { none, start, holding };
    Pedal pedal = Pedal::none;
    int pedalNote = 0;

    for (int i = 0; i < count; ++i)
    {
        // Every fourth chord ends the running pedal and rolls for a new one. The draw is taken
        // even at pedal 0, but not for a single chord.
        if (i % 4 == 0)
            pedal = (count != 1 && pPedal > rng.random()) ? Pedal::start : Pedal::none;

        const int degree = degrees[(size_t) i % length];

        auto scale = home;
        if (i > 0 && home.size() == 7 && ! borrowList.empty() && pBorrow > rng.random())
        {
            const auto pick = rng.randbelow ((std::int64_t) borrowList.size());
            const auto borrowed = buildScale (settings.key, modeIndex (borrowList[(size_t) pick]), settings.octave);
            const int d = ((degree % 7) + 7) % 7;
            // A borrowed scale counts only if it changes the root, third, fifth or seventh. From
            // ionian, mixolydian lowers only index 6: degree 1 reads indices 1, 3, 5, 0 and keeps
            // the home scale, degree 4 reads 4, 6, 1, 3 and switches.
            bool same = true;
            for (int offset : { 0, 2, 4, 6 })
                same = same && borrowed[(size_t) ((d + offset) % 7)] == home[(size_t) ((d + offset) % 7)];
            if (! same)
                scale = borrowed;
        }

        // Stack thirds on an octave-extended scale.
        const int n = (int) scale.size();
        const int idx = ((degree % n) + n) % n;
        // The ninth reads idx + 8, hence at least idx + 9 entries. With C major from 60, degree 4
        // takes entries 4, 6 and 8: 67, 71, 74.
        std::vector<int> ext;
        for (int octave = 0; (int) ext.size() < std::max ({ 3 * n, 10, idx + 9 }); ++octave)
            for (int note : scale)
                ext.push_back (note + 12 * octave);

        Chord chord { ext[(size_t) idx], ext[(size_t) idx + 2], ext[(size_t) idx + 4] };
        if (settings.size != 0)
            chord.push_back (ext[(size_t) idx + 6]);
        if (settings.size == 2)
            chord.push_back (ext[(size_t) idx + 8]);
        // Six scale steps, whatever they span: 11 on the first degree of ionian, but 14 in the
        // major pentatonic.
        int seventh = ext[(size_t) idx + 6] - ext[(size_t) idx];
        int root = chord.front();

        // This step may change root and seventh by reference, so it must run before the two that
        // take them.
        buildSpecialChord (chord, root, seventh, degree, settings, style);
        applyColourBlock (chord, root, seventh, settings, style);
        chord = applyMood (std::move (chord), root, seventh, settings, style);

        // Leads from the tones before voicing, so octave shifts do not pile up from chord to
        // chord. `previous` refers into result.chords and must not be read after the push_back
        // below, which may move the elements.
        const std::vector<int> noPrevious;
        const auto& previous = result.chords.empty() ? noPrevious : result.chords.back().tones;
        auto tones = leadVoices (chord, previous, settings);
        for (auto& note : tones)
            note = foldIntoRange (note);
        sortUnique (tones);

        auto voiced = voiceChord (tones, settings);

        if (settings.tonicDrone)
            addNote (voiced, foldIntoRange (base));
        if (settings.lowTonicDrone)
            addNote (voiced, foldIntoRange (base - 12));
        sortUnique (voiced);

        // The first chord's top note is held. A later chord without it gives up its own top note,
        // so 60, 64, 72 with 79 held becomes 60, 64, 79; one of fewer than three notes gains it
        // instead.
        if (settings.holdTop && ! voiced.empty())
        {
            if (! hasHeldNote)
            {
                heldNote = voiced.back();
                hasHeldNote = true;
            }
            else if (! contains (voiced, heldNote))
            {
                if (voiced.size() < 3)
                    voiced.push_back (heldNote);
                else
                    voiced.back() = heldNote;
                sortUnique (voiced);
            }
        }

        int bassNote = -1;
        if (pedal == Pedal::start)
        {
            pedalNote = root;
            pedal = Pedal::holding;
        }
        else if (pedal == Pedal::holding)
        {
            const int iv = (((pedalNote - root) % 12) + 12) % 12;
            if (iv != 0)
            {
                bassNote = pedalNote;
                // A pedal that would bring back a fifth or third the settings removed stays out of
                // the pads, but bassNote still carries it.
                const bool clashes = (iv == 7 && settings.omitFifth)
                                     || ((iv == 3 || iv == 4) && (settings.forceSus2 || settings.forceSus4 || settings.omitThird))
                                     || voiced.empty();
                if (! clashes)
                {
                    // The highest note of the pedal's pitch class below the chord.
                    const int lowest = voiced.front();
                    // With lowest 64 and pedal 60 the remainder is 3 and the result 60; with
                    // lowest 60 it is 11 and the result 48, so the note is strictly lower.
                    const int below = lowest - 1 - ((((lowest - 1 - pedalNote) % 12) + 12) % 12);
                    addNote (voiced, foldIntoRange (below));
                    sortUnique (voiced);
                }
            }
        }

        result.chords.push_back ({ std::move (voiced), root, std::move (tones), bassNote });
    }

    return result;
}
} // namespace padgen
