// The order and forms in which a line's characters are shown: right-to-left
// runs read from the right, numbers and Latin inside them keep their own
// order, Arabic letters join, and a line with nothing written right to left
// is shown as it is stored.

#include "ui/kit/WritingOrder.h"

#include <gtest/gtest.h>

#include <string>

using namespace vell::brisanca;

namespace
{
juce::String text (const std::u32string& s)
{
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (s.c_str())));
}

std::u32string shown (const std::u32string& s)
{
    ShownLine line;
    shownOrder (text (s), line);
    return { line.characters.begin(), line.characters.end() };
}

// For each character shown, 1 where it is joined to the one on its right.
std::string joins (const std::u32string& s)
{
    ShownLine line;
    shownOrder (text (s), line);
    std::string out;
    for (const bool joined : line.joinsNext)
        out += joined ? '1' : '0';
    return out;
}

std::string hex (const std::u32string& s)
{
    std::string out;
    for (auto c : s)
        out += juce::String::toHexString ((int) c).toStdString() + " ";
    return out;
}
} // namespace

TEST (WritingOrder, RightToLeftRunsReadFromTheRightAndTheRestKeepsItsOrder)
{
    const struct
    {
        const char* what;
        std::u32string stored, expected;
    } cases[] {
        { "a Hebrew word between Latin letters", U"A \u05e9\u05dc\u05d5\u05dd B", U"A \u05dd\u05d5\u05dc\u05e9 B" },
        { "a Hebrew word alone", U"\u05e9\u05dc\u05d5\u05dd", U"\u05dd\u05d5\u05dc\u05e9" },
        { "two Hebrew words: the first stands on the right", U"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd",
          U"\u05dd\u05dc\u05d5\u05e2 \u05dd\u05d5\u05dc\u05e9" },
        { "a number after Hebrew stands left of it, its digits in order", U"\u05e9\u05dc\u05d5\u05dd 123",
          U"123 \u05dd\u05d5\u05dc\u05e9" },
        { "a number inside Hebrew", U"\u05d0\u05d1 12 \u05d2\u05d3", U"\u05d3\u05d2 12 \u05d1\u05d0" },
        { "Latin first: the line runs left to right", U"Kick \u05e9\u05dc\u05d5\u05dd", U"Kick \u05dd\u05d5\u05dc\u05e9" },
        { "a number after Hebrew in a Latin line goes with the Hebrew", U"Kick \u05e9\u05dc\u05d5\u05dd 2",
          U"Kick 2 \u05dd\u05d5\u05dc\u05e9" },
        { "Hebrew first, then Latin: Latin keeps its place", U"\u05d0\u05d1 Pad 2", U"\u05d1\u05d0 Pad 2" },
        { "a name with its file's extension", U"\u05ea\u05d5\u05e4\u05d9\u05dd.xml", U"\u05dd\u05d9\u05e4\u05d5\u05ea.xml" },
        { "a sentence after a name stays as written", U"\u05d0\u05d1 \u05d2\u05d3.xml is here. Replace it?",
          U"\u05d3\u05d2 \u05d1\u05d0.xml is here. Replace it?" },
        { "no Latin: a number before Hebrew stands on its right", U"12 \u05d0\u05d1", U"\u05d1\u05d0 12" },
        { "brackets in a right-to-left line are mirrored", U"\u05d0\u05d1 (1)", U"(1) \u05d1\u05d0" },
        { "a point stays after its letter", U"\u05d1\u05b0\u05dc", U"\u05dc\u05d1\u05b0" },
        { "each paragraph takes its own direction", U"\u05d0\u05d1\nA \u05d2\u05d3", U"\u05d1\u05d0\nA \u05d3\u05d2" },
        // Arabic: kaf, teh, beh join as initial, medial, final.
        { "an Arabic word joins", U"\u0643\u062a\u0628", U"\ufe90\ufe98\ufedb" },
        // seen, lam, alef, meem: lam and alef become one ligature (its final
        // form, after seen) and a filler; alef joins nothing after it, so meem
        // stands alone.
        { "lam and alef join as one", U"\u0633\u0644\u0627\u0645", U"\ufee1\ufefc\ufeff\ufeb3" },
        // ghain, reh, feh, teh marbuta: reh joins only to the right, so feh
        // starts again.
        { "a number after an Arabic word", U"\u063a\u0631\u0641\u0629 12", U"12 \ufe94\ufed3\ufeae\ufecf" },
        { "an Arabic word inside Latin", U"Pad \u0643\u062a\u0628 B", U"Pad \ufe90\ufe98\ufedb B" },
        { "a letter alone takes its isolated form", U"\u0628", U"\ufe8f" },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (hasRightToLeft (text (c.stored))) << c.what;
        EXPECT_EQ (hex (shown (c.stored)), hex (c.expected)) << c.what;
    }
}

TEST (WritingOrder, LinesWithNothingWrittenRightToLeftAreLeftAlone)
{
    const std::u32string lines[] { U"", U"GRAIN 1.5", U"Cr\u00e8me (br\u00fbl\u00e9e)", U"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac",
                                   U"\u0417\u0432\u0443\u043a 11", U"\u5317\u98a8 \uabcd", U"a\u200db\ufeff" };
    for (const auto& line : lines)
    {
        EXPECT_FALSE (hasRightToLeft (text (line))) << hex (line);
        EXPECT_EQ (hex (shown (line)), hex (line));
    }
    for (const auto& line : lines)
        EXPECT_EQ (joins (line), std::string (line.size(), '0'));

    // The marks that turn a run right to left count as written so.
    EXPECT_TRUE (hasRightToLeft (text (U"ab\u202ecd")));
    EXPECT_EQ (hex (shown (U"ab\u202ecd")), hex (U"ab\u202edc"));
}

TEST (WritingOrder, ArabicLettersOfAWordAreJoinedToTheirNeighbours)
{
    const struct
    {
        const char* what;
        std::u32string stored;
        std::string joined;
    } cases[] {
        { "kaf, teh, beh: all joined", U"\u0643\u062a\u0628", "110" },
        // Shown: meem, lam-alef, filler, seen. Alef joins nothing after it.
        { "seen, lam-alef, meem", U"\u0633\u0644\u0627\u0645", "0110" },
        { "two words apart", U"\u0643\u062a\u0628 \u0643\u062a\u0628", "1100110" },
        // A vowel sign over beh stays after it, and beh still joins teh.
        { "a vowel sign between joined letters", U"\u0628\u064e\u062a", "100" },
        // A vowel sign on the letter on the left stands between the two: the
        // letters join across it.
        { "a vowel sign on the left letter of a join", U"\u0628\u062a\u064e", "100" },
        { "every letter with a vowel sign", U"\u0643\u064e\u062a\u064e\u0628\u064e", "101000" },
        { "Hebrew letters never join", U"\u05e9\u05dc\u05d5\u05dd", "0000" },
        { "Arabic inside Latin", U"Pad \u0643\u062a\u0628 B", "000011000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (joins (c.stored), c.joined) << c.what << ": " << hex (shown (c.stored));
}

TEST (WritingOrder, ANameSetApartKeepsANumberAfterItWithWhatFollows)
{
    // A stone's label: its type, its name (ending in a number) and its length.
    const std::u32string hebrew = U"\u05e8\u05d5\u05d7 49", arabic = U"\u0631\u064a\u062d 49";
    const auto label = [] (const juce::String& name) { return "KICK   " + name + "   0.8 s"; };
    const auto shownOf = [] (const juce::String& line) {
        ShownLine shownLine;
        shownOrder (line, shownLine);
        return std::u32string (shownLine.characters.begin(), shownLine.characters.end());
    };

    // Run into the name, the length stands before it, apart from its unit.
    EXPECT_EQ (shownOf (label (text (hebrew))).substr (0, 16), U"KICK   0.8   49 ");
    EXPECT_EQ (shownOf (label (text (arabic))).substr (0, 16), U"KICK   0.8   49 ");
    // Set apart, the name reads from the right with its number on its left,
    // and the length follows it as written.
    EXPECT_EQ (hex (shownOf (label (setApart (text (hebrew))))),
               hex (U"KICK   49 \u05d7\u05d5\u05e8\u200e   0.8 s"));
    EXPECT_EQ (hex (shownOf (label (setApart (text (arabic))))),
               hex (U"KICK   49 \ufea2\ufef3\ufead\u200e   0.8 s"));

    EXPECT_EQ (setApart ("Rain 2"), "Rain 2");
}
