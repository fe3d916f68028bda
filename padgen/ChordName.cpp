/*
 * Spells a chord symbol from the pitch classes found above a root, so octave, order and repeats of
 * the pitches do not matter. The intervals are first flagged in a twelve-entry table, which then
 * decides the quality and any merged seventh or ninth. Remaining colours collect as tags, joined
 * in one pair of parentheses before the slash bass.
 */
#include "padgen/ChordName.h"

namespace padgen
{
namespace
{
int pitchClass (int note)
{
    // The remainder of a negative note is negative or zero in C++, hence the added 12: -1 stays
    // -1, then becomes 11.
    return ((note % 12) + 12) % 12;
}
} // namespace

std::string noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[pitchClass (note)];
}

std::string chordSymbol (const std::vector<int>& pitches, int root, int bassNote)
{
    bool iv[12] = {};
    for (int p : pitches)
        iv[pitchClass (p - root)] = true;

    const bool third = iv[3] || iv[4];
    // With both thirds present the chord is named as major.
    const bool minor = iv[3] && ! iv[4];
    const bool seventh = iv[10] || iv[11];
    const bool ninth = iv[2] && third;
    // Beside a perfect fifth the tritone becomes a #11 tag instead.
    const bool flatFive = iv[6] && ! iv[7];
    const bool sharpFive = iv[8] && ! iv[7];

    std::string symbol = noteName (root);
    std::vector<std::string> tags;

    if (minor && flatFive && iv[10])
        symbol += "m7b5";
    else if (minor && flatFive && ! seventh)
        symbol += "dim";
    else if (iv[4] && ! seventh && sharpFive)
        symbol += "aug";
    else
    {
        if (minor)
        {
            symbol += "m";
            if (iv[11])
                symbol += ninth ? "(maj9)" : "(maj7)";
        }
        else if (iv[11])
        {
            symbol += ninth ? "maj9" : "maj7";
        }
        if (! iv[11] && iv[10])
            symbol += ninth ? "9" : "7";

        if (third)
        {
            if (ninth && ! seventh)
                symbol += iv[9] ? "6/9" : "add9";
            if (flatFive)
                tags.push_back ("b5");
            if (sharpFive)
                tags.push_back ("#5");
        }
        else if (iv[2] || iv[5])
        {
            // Follows any seventh already written: 0, 5, 7, 10 over C gives C7sus4.
            symbol += iv[2] ? "sus2" : "sus4";
        }
        else if (seventh || iv[6] || iv[1] || iv[9])
        {
            tags.push_back ("no3");
        }
        else
        {
            symbol += "5";
        }
    }

    if (iv[1])
        tags.push_back ("b9");
    if (third && iv[5])
        tags.push_back ("11");
    if (iv[7] && iv[6])
        tags.push_back ("#11");
    // After 6/9 the sixth is not named again.
    if (iv[9] && ! (ninth && ! seventh))
        tags.push_back (seventh ? "13" : "6");

    if (! tags.empty())
    {
        symbol += "(";
        for (size_t i = 0; i < tags.size(); ++i)
        {
            if (i > 0)
                symbol += ",";
            symbol += tags[i];
        }
        symbol += ")";
    }

    if (bassNote >= 0 && pitchClass (bassNote - root) != 0)
    {
        symbol += "/";
        symbol += noteName (bassNote);
    }

    return symbol;
}
} // namespace padgen
