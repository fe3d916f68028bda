// Names in capitals: every small letter the instrument's two faces draw gets
// the capital they draw, whatever the C library's locale.

#include "engine/Capitals.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <locale.h>

// The calls of the font library read here, declared as the library does.
extern "C"
{
    struct FT_LibraryRec_;
    struct FT_FaceRec_;
    int FT_Init_FreeType (FT_LibraryRec_**);
    int FT_Done_FreeType (FT_LibraryRec_*);
    int FT_New_Memory_Face (FT_LibraryRec_*, const unsigned char*, long, long, FT_FaceRec_**);
    int FT_Done_Face (FT_FaceRec_*);
    unsigned int FT_Get_Char_Index (FT_FaceRec_*, unsigned long);
}

using vell::brisanca::inCapitals;

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// Whether both faces of the look draw `c`.
struct Faces
{
    Faces()
    {
        FT_Init_FreeType (&library);
        for (const auto& [data, size] : { std::pair { BinaryData::SairaCondensedSemiBold_ttf, BinaryData::SairaCondensedSemiBold_ttfSize },
                                          std::pair { BinaryData::SyncopateBold_ttf, BinaryData::SyncopateBold_ttfSize } })
        {
            FT_FaceRec_* face = nullptr;
            if (library != nullptr && FT_New_Memory_Face (library, (const unsigned char*) data, size, 0, &face) == 0)
                faces.push_back (face);
        }
    }
    ~Faces()
    {
        for (auto* face : faces)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }
    bool draw (juce::juce_wchar c) const
    {
        for (auto* face : faces)
            if (FT_Get_Char_Index (face, (unsigned long) c) == 0)
                return false;
        return ! faces.empty();
    }

    FT_LibraryRec_* library = nullptr;
    std::vector<FT_FaceRec_*> faces;
};
} // namespace

TEST (Capitals, NamesAreWrittenInTheCapitalsTheFacesDraw)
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
        { "d\xc4\xb1\xc5\x9f", "DI\xc5\x9f" },                                     // ı; ş is not drawn
        { "\xc3\xbf \xc3\xb7 \xc2\xb5", "\xc3\xbf \xc3\xb7 \xc2\xb5" },           // ÿ, ÷ and µ stay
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

TEST (Capitals, EverySmallLetterOfTheFacesHasItsCapital)
{
    // The letters a UTF-8 C library knows, compared over all the faces draw.
    auto* unicode = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) 0);
    ASSERT_NE (unicode, (locale_t) 0);
    const Faces faces;
    ASSERT_EQ (faces.faces.size(), 2u);
    int letters = 0;
    for (juce::juce_wchar c = 0x20; c < 0x2100; ++c)
    {
        if (! faces.draw (c) || c == 0xdf)
            continue;
        const auto upper = (juce::juce_wchar) towupper_l ((wint_t) c, unicode);
        const auto expected = upper != c && faces.draw (upper) ? upper : c;
        letters += expected != c ? 1 : 0;
        EXPECT_EQ (inCapitals (juce::String::charToString (c)), juce::String::charToString (expected)) << std::hex << (int) c;
    }
    freelocale (unicode);
    EXPECT_GE (letters, 26 + 30 + 2);
}

TEST (Capitals, GreekAndCyrillicLettersHaveTheCapitalsOfTheCharacterTables)
{
    // The capitals a UTF-8 C library knows; accented Greek capitals lose their accents.
    auto* unicode = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) 0);
    ASSERT_NE (unicode, (locale_t) 0);
    int letters = 0;
    for (juce::juce_wchar c = 0x370; c < 0x530; ++c)
    {
        const auto upper = (juce::juce_wchar) towupper_l ((wint_t) c, unicode);
        const bool accented = (c >= 0x386 && c <= 0x390) || c == 0x3b0 || (c >= 0x3ac && c <= 0x3af) || (c >= 0x3ca && c <= 0x3ce);
        const bool known = (c >= 0x3b1 && c <= 0x3c9) || c >= 0x400;
        if (accented || ! known)
            continue;
        letters += upper != c ? 1 : 0;
        EXPECT_EQ (inCapitals (juce::String::charToString (c)), juce::String::charToString (upper)) << std::hex << (int) c;
    }
    freelocale (unicode);
    EXPECT_GE (letters, 24 + 48 + 90);
}
