// Names in capitals: every letter takes the capital of Unicode's case mapping,
// whatever the C library's locale; Greek in capitals has no accents.

#include "engine/Capitals.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <locale.h>

using vell::brisanca::inCapitals;

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// The C library's own mapping, under the UTF-8 locale it always has: the
// capital of one letter where it has exactly one.
struct CLibraryCapitals
{
    CLibraryCapitals() : unicode (newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) 0)) {}
    ~CLibraryCapitals()
    {
        if (unicode != (locale_t) 0)
            freelocale (unicode);
    }
    juce::juce_wchar operator() (juce::juce_wchar c) const { return (juce::juce_wchar) towupper_l ((wint_t) c, unicode); }

    locale_t unicode;
};

bool isGreek (juce::juce_wchar c) { return (c >= 0x370 && c <= 0x3ff) || (c >= 0x1f00 && c <= 0x1fff); }
bool isGeorgian (juce::juce_wchar c) { return (c >= 0x10a0 && c <= 0x10ff) || (c >= 0x1c90 && c <= 0x1cbf) || (c >= 0x2d00 && c <= 0x2d2f); }
} // namespace

TEST (Capitals, NamesAreWrittenInCapitals)
{
    // The C library in the "C" locale, as the plug-in finds it in many hosts.
    std::setlocale (LC_ALL, "C");
    const std::pair<const char*, const char*> names[] {
        { "my wind 3", "MY WIND 3" },
        { "\xc3\xa4\xc3\xb6 wind", "\xc3\x84\xc3\x96 WIND" },                      // äö
        { "\xc3\xa9t\xc3\xa9 \xc3\xa0 l'\xc3\xaele", "\xc3\x89T\xc3\x89 \xc3\x80 L'\xc3\x8eLE" }, // été à l'île
        { "se\xc3\xb1or \xc3\xa7" "a", "SE\xc3\x91OR \xc3\x87" "A" },                 // señor ça
        { "\xc3\xb8re \xc3\xa5 \xc3\xa6 \xc3\xbe\xc3\xb0", "\xc3\x98RE \xc3\x85 \xc3\x86 \xc3\x9e\xc3\x90" }, // øre å æ þð
        { "stra\xc3\x9f" "e", "STRASSE" },                                         // ß
        { "c\xc5\x93ur", "C\xc5\x92UR" },                                          // œ
        { "d\xc4\xb1\xc5\x9f", "DI\xc5\x9e" },                                     // dış
        { "\xc3\xbf \xc3\xb7 \xc2\xb5", "\xc5\xb8 \xc3\xb7 \xce\x9c" },           // ÿ; ÷ stays; µ is a small mu
        // Příliš žluťoučký kůň Łódź
        { "P\xc5\x99\xc3\xadli\xc5\xa1 \xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd k\xc5\xaf\xc5\x88 \xc5\x81\xc3\xb3" "d\xc5\xba",
          "P\xc5\x98\xc3\x8dLI\xc5\xa0 \xc5\xbdLU\xc5\xa4OU\xc4\x8cK\xc3\x9d K\xc5\xae\xc5\x87 \xc5\x81\xc3\x93" "D\xc5\xb9" },
        { "\xc5\x91z \xc5\xb1r", "\xc5\x90Z \xc5\xb0R" },                                   // őz űr
        { "\xc4\x9f" "a\xc5\x9f \xc8\x99\xc8\x9b", "\xc4\x9e" "A\xc5\x9e \xc8\x98\xc8\x9a" }, // ğaş șț
        { "\xc4\x81\xc4\x93\xc4\xa3\xc4\xb7\xc4\xbc\xc5\x86", "\xc4\x80\xc4\x92\xc4\xa2\xc4\xb6\xc4\xbb\xc5\x85" }, // āēģķļņ
        { "Vi\xe1\xbb\x87t \xc6\xb0\xc6\xa1 \xe1\xba\xaf", "VI\xe1\xbb\x86T \xc6\xaf\xc6\xa0 \xe1\xba\xae" }, // Việt ươ ắ
        // ἀρχὴ ᾠδή: polytonic Greek loses its accents and breathings
        { "\xe1\xbc\x80\xcf\x81\xcf\x87\xe1\xbd\xb4 \xe1\xbe\xa0\xce\xb4\xce\xae", "\xce\x91\xce\xa1\xce\xa7\xce\x97 \xce\xa9\xce\x99\xce\x94\xce\x97" },
        { "\xd5\xa2\xd5\xa1\xd6\x80\xd5\xa5\xd6\x82", "\xd4\xb2\xd4\xb1\xd5\x90\xd4\xb5\xd5\x92" },   // Armenian բարեւ
        { "\xef\xbd\x81\xef\xbd\x82 \xef\xac\x81", "\xef\xbc\xa1\xef\xbc\xa2 FI" },              // full-width ａｂ, ﬁ
        { "\xe1\x83\xa5\xe1\x83\x90\xe1\x83\xa0 pad", "\xe1\x83\xa5\xe1\x83\x90\xe1\x83\xa0 PAD" }, // Georgian stays
        { "\xf0\x90\x90\xa8", "\xf0\x90\x90\x80" },                                     // Deseret, beyond 16 bits
        { "\xce\xb1\xce\xb2 \xd0\xb4\xd0\xb0", "\xce\x91\xce\x92 \xd0\x94\xd0\x90" }, // αβ да
        // Ελληνικός ήχος, Άρης ΐ: Greek capitals without accents, final sigma a sigma
        { "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xcf\x8c\xcf\x82 \xce\xae\xcf\x87\xce\xbf\xcf\x82",
          "\xce\x95\xce\x9b\xce\x9b\xce\x97\xce\x9d\xce\x99\xce\x9a\xce\x9f\xce\xa3 \xce\x97\xce\xa7\xce\x9f\xce\xa3" },
        { "\xce\x86\xcf\x81\xce\xb7\xcf\x82 \xce\x90", "\xce\x91\xce\xa1\xce\x97\xce\xa3 \xce\xaa" },
        // Звук ёж ґ ӏ
        { "\xd0\x97\xd0\xb2\xd1\x83\xd0\xba \xd1\x91\xd0\xb6 \xd2\x91 \xd3\x8f",
          "\xd0\x97\xd0\x92\xd0\xa3\xd0\x9a \xd0\x81\xd0\x96 \xd2\x90 \xd3\x80" },
        { "ALREADY 12", "ALREADY 12" },
        { "", "" },
    };
    for (const auto& [name, capitals] : names)
        EXPECT_EQ (inCapitals (utf8 (name)), utf8 (capitals)) << name;
}

TEST (Capitals, EveryLetterWithOneCapitalTakesTheOneTheCLibraryKnows)
{
    // Another implementation of the same tables, over every letter of the
    // first two planes: where it knows one capital, that is the capital
    // (or, by Unicode's special casing, the capitals beginning with it).
    const CLibraryCapitals capitalOf;
    ASSERT_NE (capitalOf.unicode, (locale_t) 0);
    int letters = 0;
    for (juce::juce_wchar c = 0x20; c < 0x20000; ++c)
    {
        const auto upper = capitalOf (c);
        if ((c >= 0xd800 && c < 0xe000) || upper == c || isGreek (c) || isGeorgian (c))
            continue;
        ++letters;
        const auto capitals = inCapitals (juce::String::charToString (c));
        EXPECT_TRUE (capitals == juce::String::charToString (upper) || (capitals.length() > 1 && capitals[0] == upper))
            << std::hex << (int) c << " gives " << (int) capitals[0];
    }
    EXPECT_GE (letters, 1000);
}

TEST (Capitals, NoSmallLetterIsLeftAndGreekCapitalsHaveNoAccents)
{
    const CLibraryCapitals capitalOf;
    ASSERT_NE (capitalOf.unicode, (locale_t) 0);
    const auto isSmall = [&] (juce::juce_wchar c) { return capitalOf (c) != c && ! isGeorgian (c); };
    // Greek accents on a capital: the tonos forms and the polytonic block.
    const auto accentedGreekCapital = [] (juce::juce_wchar c) { return (c >= 0x386 && c <= 0x38f && c != 0x387) || (c >= 0x1f00 && c <= 0x1fff); };
    int greek = 0;
    for (juce::juce_wchar c = 0x20; c < 0x20000; ++c)
    {
        if ((c >= 0xd800 && c < 0xe000) || ! isSmall (c))
            continue;
        // Within a word, as a lone ή is a word that keeps its accent.
        const auto word = isGreek (c) ? juce::String::charToString (0x3b1) + juce::String::charToString (c) + juce::String::charToString (0x3b1)
                                      : juce::String::charToString (c);
        const auto capitals = inCapitals (word);
        greek += isGreek (c) ? 1 : 0;
        for (int i = 0; i < capitals.length(); ++i)
        {
            EXPECT_FALSE (isSmall (capitals[i])) << std::hex << (int) c << " leaves " << (int) capitals[i];
            if (isGreek (c))
            {
                EXPECT_FALSE (accentedGreekCapital (capitals[i])) << std::hex << (int) c << " keeps an accent in " << (int) capitals[i];
            }
        }
    }
    EXPECT_GE (greek, 150);
    // A lone ή is a word of its own, and keeps its accent.
    EXPECT_EQ (inCapitals (utf8 ("\xce\xae")), utf8 ("\xce\x89"));
}
