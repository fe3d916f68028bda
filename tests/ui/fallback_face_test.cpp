// The look's two faces with the system's faces behind them: every letter the
// embedded face has stays exactly as that face draws it, a letter it lacks
// comes from a system face, and a letter no face has shows as a box.

#include "tests/AllocationCounter.h"
#include "tests/KitTestKit.h"
#include "ui/kit/FallbackFace.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
struct Face
{
    const char* what;
    juce::Font (*make) (float);
};

const Face faces[] { { "body", LookAndFeel::font }, { "heading", LookAndFeel::heading } };

FaceWithFallback& fallbackOf (const juce::Font& font)
{
    auto* face = dynamic_cast<FaceWithFallback*> (font.getTypefacePtr().get());
    if (face == nullptr)
        throw std::runtime_error ("the look's font has no fallback");
    return *face;
}

// The same font drawn by the embedded face alone, as the framework makes it.
juce::Font ownOnly (const juce::Font& font)
{
    return juce::Font (juce::Typeface::Ptr (&fallbackOf (font).ownFace())).withHeight (font.getHeight()).withExtraKerningFactor (
        font.getExtraKerningFactor());
}

// `text` written in `font` on one line. The framework keeps laid-out lines and
// glyph pictures by the font's name and size, not by its typeface, and the
// embedded face alone goes by the same name as the look's font: so the line is
// laid out here and the glyph pictures are made afresh.
juce::Image written (const juce::Font& font, const juce::String& text)
{
    juce::Typeface::clearTypefaceCache();
    return drawn (400, 40, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::white);
        juce::GlyphArrangement line;
        line.addLineOfText (font, text, 4.0f, 28.0f);
        line.draw (g);
    });
}

int differing (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

int inkOf (const juce::Image& image) { return image.getWidth() * image.getHeight() - count (image, juce::Colours::transparentBlack); }

const juce::String greek = juce::String::fromUTF8 ("\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac"),
                   cyrillic = juce::String::fromUTF8 ("\xd0\x97\xd0\xb2\xd1\x83\xd0\xba \xd0\xbd\xd0\xbe\xd0\xbc\xd0\xb5\xd1\x80");
// The first column without ink between a line's first ink and its last; -1
// when its letters meet all the way (joined letters do, whatever the tracking).
int firstGapIn (const juce::Image& line)
{
    const auto inked = [&] (int x) {
        for (int y = 0; y < line.getHeight(); ++y)
            if (line.getPixelAt (x, y).getAlpha() > 0)
                return true;
        return false;
    };
    int first = 0, last = line.getWidth() - 1;
    while (first < last && ! inked (first))
        ++first;
    while (last > first && ! inked (last))
        --last;
    for (int x = first; x <= last; ++x)
        if (! inked (x))
            return x;
    return -1;
}
} // namespace

TEST (FallbackFace, LatinStaysExactlyAsTheEmbeddedFaceDrawsIt)
{
    const juce::String latin[] { "GRAIN", "Brisanca 1.5 S", juce::String::fromUTF8 ("Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e \xc5\x93uvre"),
                                 juce::String::fromUTF8 ("WAVE \xe2\x80\x93 \xe2\x82\xac 3\xe2\x80\xa6"), "AV To Ty" };
    for (const auto& face : faces)
        for (const float height : { 14.0f, 16.0f })
        {
            const auto font = face.make (height), own = ownOnly (font);
            ASSERT_EQ (font.getTypefacePtr()->getName(), own.getTypefacePtr()->getName());
            EXPECT_EQ (font.getAscent(), own.getAscent());
            EXPECT_EQ (font.getDescent(), own.getDescent());
            for (const auto& text : latin)
            {
                EXPECT_EQ (font.getStringWidthFloat (text), own.getStringWidthFloat (text)) << face.what << " " << text;
                juce::Array<int> glyphs, ownGlyphs;
                juce::Array<float> offsets, ownOffsets;
                font.getGlyphPositions (text, glyphs, offsets);
                own.getGlyphPositions (text, ownGlyphs, ownOffsets);
                EXPECT_EQ (glyphs, ownGlyphs) << face.what << " " << text;
                EXPECT_EQ (offsets, ownOffsets) << face.what << " " << text;

                const auto mine = written (font, text), theirs = written (own, text);
                ASSERT_GT (inkOf (mine), 50) << text;
                for (int y = 0; y < mine.getHeight(); ++y)
                    for (int x = 0; x < mine.getWidth(); ++x)
                        ASSERT_EQ (mine.getPixelAt (x, y), theirs.getPixelAt (x, y)) << face.what << " " << text << " at " << x << ", " << y;
                for (auto t = text.getCharPointer(); ! t.isEmpty();)
                    EXPECT_EQ (fallbackOf (font).howDrawn (t.getAndAdvance()), FaceWithFallback::Drawn::byOwnFace);
            }
        }
}

TEST (FallbackFace, GreekAndCyrillicComeFromASystemFaceAsTallAsTheCapitals)
{
    for (const auto& face : faces)
    {
        const auto font = face.make (16.0f);
        auto& fallback = fallbackOf (font);
        for (const juce::juce_wchar letter : { 0x39b, 0x3bb, 0x3ac, 0x416, 0x436, 0x44f })
        {
            EXPECT_EQ (fallback.howDrawn (letter), FaceWithFallback::Drawn::bySystemFace) << face.what << " " << (int) letter;
            EXPECT_TRUE (fallback.systemFaceOf (letter).startsWith ("DejaVu")) << fallback.systemFaceOf (letter);
        }

        // Capital lambda and zhe stand as tall as H, on the same baseline.
        auto outline = [&] (const juce::String& text) {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, text, 0.0f, 0.0f);
            juce::Path path;
            glyphs.createPath (path);
            return path.getBounds();
        };
        const auto h = outline ("H");
        for (const juce::juce_wchar capital : { 0x39b, 0x416 })
        {
            const auto b = outline (juce::String::charToString (capital));
            EXPECT_NEAR (b.getHeight(), h.getHeight(), 0.1f * h.getHeight()) << face.what << " " << (int) capital;
            EXPECT_NEAR (b.getBottom(), h.getBottom(), 0.1f * h.getHeight()) << face.what << " " << (int) capital;
        }

        // Drawn, and not as the embedded face alone draws them (blank, or a
        // row of its empty boxes).
        for (const auto& name : { greek, cyrillic })
        {
            EXPECT_GT (font.getStringWidthFloat (name), 3.0f * font.getHeight()) << face.what;
            const auto image = written (font, name);
            EXPECT_GT (inkOf (image), 200) << face.what << " " << name;
            EXPECT_GT (differing (image, written (ownOnly (font), name)), 150) << face.what << " " << name;
        }
    }
}

TEST (FallbackFace, MixedTextKeepsTheEmbeddedLettersAndMovesWhatFollows)
{
    const auto font = LookAndFeel::font (16.0f), own = ownOnly (font);
    const auto text = "11 " + cyrillic + " 11";
    juce::Array<int> glyphs, ownGlyphs;
    juce::Array<float> offsets, ownOffsets;
    font.getGlyphPositions (text, glyphs, offsets);
    own.getGlyphPositions (text, ownGlyphs, ownOffsets);
    ASSERT_EQ (glyphs.size(), text.length());
    ASSERT_EQ (offsets.size(), text.length() + 1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (glyphs[i], ownGlyphs[i]);
        EXPECT_EQ (offsets[i + 1], ownOffsets[i + 1]);
    }
    for (int i = 3; i < 7; ++i)
        EXPECT_NE (glyphs[i], ownGlyphs[i]) << "a Cyrillic letter is not the embedded face's";
    EXPECT_EQ (glyphs[text.length() - 1], ownGlyphs[text.length() - 1]) << "the last 1 is the embedded face's";
    EXPECT_FLOAT_EQ (offsets.getLast() - offsets[text.length() - 2], ownOffsets.getLast() - ownOffsets[text.length() - 2])
        << "and as wide as it is there";
    EXPECT_FLOAT_EQ (font.getStringWidthFloat (text), offsets.getLast());
    for (int i = 1; i < offsets.size(); ++i)
        EXPECT_GT (offsets[i], offsets[i - 1]) << i;
}

TEST (FallbackFace, ALetterNoFaceHasShowsABoxAndAnInvisibleOneTakesNoRoom)
{
    const juce::juce_wchar unassigned = 0x378, privateUse = 0x10fffd;
    for (const auto& face : faces)
    {
        const auto font = face.make (16.0f);
        auto& fallback = fallbackOf (font);
        for (const auto missing : { unassigned, privateUse })
        {
            ASSERT_EQ (fallback.howDrawn (missing), FaceWithFallback::Drawn::asMark) << face.what;
            const auto letter = juce::String::charToString (missing);
            EXPECT_GT (font.getStringWidthFloat (letter), 0.3f * font.getHeight());
            const auto image = written (font, "A" + letter + "B");
            const auto withoutMark = written (font, "AB");
            EXPECT_GT (inkOf (image), inkOf (withoutMark) + 15) << face.what << ": the box has ink";
        }

        // A variation selector after a letter: drawn by a face that has it, or not at all, never as a box.
        const juce::juce_wchar selector = 0xfe0f;
        EXPECT_NE (fallback.howDrawn (selector), FaceWithFallback::Drawn::asMark);
        if (fallback.howDrawn (selector) == FaceWithFallback::Drawn::notAtAll)
        {
            EXPECT_EQ (font.getStringWidthFloat ("A" + juce::String::charToString (selector)), font.getStringWidthFloat ("A"));
        }
    }
}

TEST (FallbackFace, MeasuringAgainAllocatesNothing)
{
    const auto font = LookAndFeel::font (15.0f);
    const auto text = greek + " " + cyrillic + juce::String::charToString (0x378);
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    const auto firstWidth = font.getStringWidthFloat (text);
    font.getGlyphPositions (text, glyphs, offsets);
    glyphs.ensureStorageAllocated (64);
    offsets.ensureStorageAllocated (64);
    float width = 0.0f;
    EXPECT_EQ (allocationsDuring ([&] {
                   width = font.getStringWidthFloat (text);
                   glyphs.clearQuick();
                   offsets.clearQuick();
                   font.getGlyphPositions (text, glyphs, offsets);
               }),
               0);
    EXPECT_EQ (width, firstWidth);
}

TEST (FallbackFace, MenusDialogsAndTextFieldsOfTheLookDrawEveryLetter)
{
    LookAndFeel look;
    juce::AlertWindow dialog ("SAVE", "name it", juce::MessageBoxIconType::NoIcon);
    dialog.setLookAndFeel (&look);
    dialog.addTextEditor ("name", greek + " " + cyrillic);
    auto* field = dialog.getTextEditor ("name");
    ASSERT_NE (field, nullptr);

    const std::pair<const char*, juce::Font> fonts[] {
        { "popup menu", look.getPopupMenuFont() },
        { "dialog title", look.getAlertWindowTitleFont() },
        { "dialog message", look.getAlertWindowMessageFont() },
        { "dialog", look.getAlertWindowFont() },
        { "dialog field", field->getFont() },
        { "plain font of the look", juce::Font (look.getTypefaceForFont (juce::Font (14.0f))) },
    };
    for (const auto& [what, font] : fonts)
        EXPECT_NE (dynamic_cast<FaceWithFallback*> (font.getTypefacePtr().get()), nullptr) << what;

    // The field shows the name: ink along it, as far as its width.
    field->setBounds (0, 0, 300, 24);
    const auto named = drawn (*field);
    field->setText ({});
    const auto empty = drawn (*field);
    const auto width = field->getFont().getStringWidthFloat (greek + " " + cyrillic);
    EXPECT_GT (columnsChanged (named, empty, { 0, 0, 300, 24 }), 0.5f * width);
    dialog.setLookAndFeel (nullptr);
}

namespace
{
// The character a glyph of the look's faces stands for: a glyph number holds
// it in its low bits, whichever face draws it.
juce::juce_wchar characterOf (int glyph) { return (juce::juce_wchar) (glyph & 0x1fffff); }

bool spaceForTheFramework (juce::juce_wchar c) { return c == 0xa0 || juce::CharacterFunctions::isWhitespace (c); }

// `letters` drawn one at a time from the left, each after the advance of the
// one before: what a line of them shows when nothing reorders them. Joined
// letters go without the font's tracking.
juce::Image oneByOne (const juce::Font& font, const std::u32string& letters, bool joined = false)
{
    const auto tracking = joined ? font.getExtraKerningFactor() * font.getHeight() : 0.0f;
    juce::Typeface::clearTypefaceCache();
    return drawn (400, 40, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::white);
        float x = 4.0f;
        for (const auto c : letters)
        {
            const auto letter = juce::String::charToString ((juce::juce_wchar) c);
            juce::GlyphArrangement one;
            one.addLineOfText (font, letter, x, 28.0f);
            one.draw (g);
            x += font.getStringWidthFloat (letter) - tracking;
        }
    });
}

const struct
{
    const char* what;
    std::u32string stored, shown;
} rightToLeftLines[] {
    { "Hebrew between Latin", U"A \u05e9\u05dc\u05d5\u05dd B", U"A \u05dd\u05d5\u05dc\u05e9 B" },
    { "two Hebrew words", U"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", U"\u05dd\u05dc\u05d5\u05e2 \u05dd\u05d5\u05dc\u05e9" },
    { "a number inside Hebrew", U"\u05d0\u05d1 12 \u05d2\u05d3", U"\u05d3\u05d2 12 \u05d1\u05d0" },
    { "Hebrew, then Latin", U"\u05d0\u05d1\u05d2 Pad", U"\u05d2\u05d1\u05d0 Pad" },
    { "a Hebrew file name", U"\u05d0\u05d1\u05d2 \u05d3.xml", U"\u05d3 \u05d2\u05d1\u05d0.xml" },
    { "Hebrew with a space at its end", U"\u05d0\u05d1\u05d2 ", U" \u05d2\u05d1\u05d0" },
    { "an Arabic word", U"\u0643\u062a\u0628", U"\ufe90\ufe98\ufedb" },
    { "lam-alef", U"\u0633\u0644\u0627\u0645", U"\ufee1\ufefc\ufeff\ufeb3" },
    { "Arabic words and a number", U"\u063a\u0631\u0641\u0629 \u0643\u062a\u0628 12",
      U"12 \ufe90\ufe98\ufedb \ufe94\ufed3\ufeae\ufecf" },
    { "Arabic inside Latin", U"Pad \u0643\u062a\u0628 3", U"Pad 3 \ufe90\ufe98\ufedb" },
};
} // namespace

TEST (FallbackFace, RightToLeftLinesGiveTheFrameworkOneGlyphPerCharacterInTheOrderTheyAreRead)
{
    for (const auto& face : faces)
        for (const auto& line : rightToLeftLines)
        {
            const auto font = face.make (16.0f);
            const auto text = utf32 (line.stored);
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            font.getGlyphPositions (text, glyphs, offsets);
            ASSERT_EQ (glyphs.size(), text.length()) << face.what << ": " << line.what;
            ASSERT_EQ (offsets.size(), text.length() + 1) << face.what << ": " << line.what;
            EXPECT_NEAR (offsets.getLast(), font.getStringWidthFloat (text), 0.001f) << face.what << ": " << line.what;

            // Where the text has a space the framework gets a space (it leaves
            // those undrawn); the glyphs of all else run from left to right
            // in the order they are read.
            std::u32string letters, expected;
            for (int i = 0; i < glyphs.size(); ++i)
            {
                EXPECT_GE (offsets[i + 1], offsets[i] - 0.001f) << face.what << ": " << line.what << " at " << i;
                const auto c = characterOf (glyphs[i]);
                EXPECT_EQ (spaceForTheFramework (c), spaceForTheFramework (text[i])) << face.what << ": " << line.what << " at " << i;
                if (! spaceForTheFramework (c))
                    letters += (char32_t) c;
            }
            for (const auto c : line.shown)
                if (! spaceForTheFramework ((juce::juce_wchar) c))
                    expected += c;
            EXPECT_TRUE (letters == expected) << face.what << ": " << line.what;

            // Every joined form is in the system's faces: none shows as a box.
            for (const auto c : line.shown)
                EXPECT_NE (fallbackOf (font).howDrawn ((juce::juce_wchar) c), FaceWithFallback::Drawn::asMark)
                    << face.what << ": " << line.what << " " << (int) c;
        }
}

TEST (FallbackFace, LatinInsideARightToLeftLineKeepsItsGlyphsAndKerning)
{
    for (const auto& face : faces)
    {
        const auto font = face.make (16.0f), own = ownOnly (font);
        const auto text = utf32 (U"AV \u05d0\u05d1 To");
        juce::Array<int> glyphs, ownGlyphs;
        juce::Array<float> offsets, ownOffsets;
        font.getGlyphPositions (text, glyphs, offsets);
        own.getGlyphPositions ("AV To", ownGlyphs, ownOffsets);
        for (const auto& [mine, theirs] : { std::pair { 0, 0 }, { 1, 1 }, { 6, 3 }, { 7, 4 } })
        {
            EXPECT_EQ (glyphs[mine], ownGlyphs[theirs]) << face.what << " " << mine;
            EXPECT_NEAR (offsets[mine + 1] - offsets[mine], ownOffsets[theirs + 1] - ownOffsets[theirs], 0.001f)
                << face.what << " " << mine;
        }
    }
}

TEST (FallbackFace, RightToLeftWordsAreDrawnAsTheyAreReadAndArabicLettersJoin)
{
    const struct
    {
        const char* what;
        std::u32string stored, shown;
        bool joined;
    } words[] {
        { "Hebrew", U"\u05e9\u05dc\u05d5\u05dd", U"\u05dd\u05d5\u05dc\u05e9", false },
        { "Arabic", U"\u0643\u062a\u0628", U"\ufe90\ufe98\ufedb", true },
        { "Arabic, beh yeh teh", U"\u0628\u064a\u062a", U"\ufe96\ufef4\ufe91", true },
    };
    for (const auto& face : faces)
        for (const auto& word : words)
        {
            const auto font = face.make (16.0f);
            const auto line = written (font, utf32 (word.stored));
            ASSERT_GT (inkOf (line), 50) << face.what << ": " << word.what;
            // As the letters of the shown order, drawn one after another...
            EXPECT_LE (differing (line, oneByOne (font, word.shown, word.joined)), 4) << face.what << ": " << word.what;
            // ...and not as the stored ones were, from the left, each apart.
            EXPECT_GT (differing (line, oneByOne (font, word.stored)), 40) << face.what << ": " << word.what;

            // Joined letters meet: every column from the word's first ink to
            // its last has ink (the stroke that joins them), in spite of the
            // font's tracking.
            if (word.joined)
                EXPECT_EQ (firstGapIn (line), -1) << face.what << ": " << word.what << " has a gap";
        }
}

TEST (FallbackFace, ARightToLeftLineIsCentredAndCutByItsWholeWidth)
{
    const auto font = LookAndFeel::font (16.0f);
    const auto text = utf32 (U"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u0643\u062a\u0628");
    const auto width = font.getStringWidthFloat (text);
    const auto inkColumns = [] (const juce::Image& image) {
        int first = image.getWidth(), last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    first = std::min (first, x);
                    last = x;
                    break;
                }
        return juce::Range<int> (first, last + 1);
    };

    const auto centred = drawn (400, 40, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawFittedText (text, 0, 0, 400, 40, juce::Justification::centred, 1);
    });
    const auto ink = inkColumns (centred);
    EXPECT_NEAR (ink.getLength(), width, 4.0f);
    EXPECT_NEAR (0.5f * (float) (ink.getStart() + ink.getEnd()), 200.0f, 3.0f);

    // Too long for its box, the line is cut at the box's edge and ends in an
    // ellipsis there, drawing nothing beyond.
    const auto cut = drawn (400, 40, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, 10, 0, (int) (0.6f * width), 40, juce::Justification::centredLeft, true);
    });
    const auto cutInk = inkColumns (cut);
    EXPECT_GE (cutInk.getStart(), 10);
    EXPECT_LE (cutInk.getEnd(), 10 + (int) (0.6f * width) + 1);
    EXPECT_GT (cutInk.getLength(), 0.4f * width);
}

namespace
{
// The letters drawn on the lowest line, from left to right.
std::u32string lowestLine (std::vector<NotedGlyphs::Glyph> glyphs)
{
    float lowest = -1.0e9f;
    for (const auto& glyph : glyphs)
        lowest = std::max (lowest, glyph.y);
    std::sort (glyphs.begin(), glyphs.end(), [] (const auto& a, const auto& b) { return a.x < b.x; });
    std::u32string line;
    for (const auto& glyph : glyphs)
        if (std::abs (glyph.y - lowest) < 0.5f && ! spaceForTheFramework (glyph.c))
            line += (char32_t) glyph.c;
    return line;
}
} // namespace

TEST (FallbackFace, ADialogDrawsALineOfRightToLeftWordsInTheOrderTheyAreRead)
{
    LookAndFeel look;
    const struct
    {
        const char* what;
        std::u32string message, shown;
    } cases[] {
        // The framework would lay out each word by itself, in the order typed.
        { "a Hebrew name of three words", U"\u05e9\u05d9\u05e8 \u05e9\u05dc \u05d1\u05d5\u05e7\u05e8.xml",
          U"\u05e8\u05e7\u05d5\u05d1\u05dc\u05e9\u05e8\u05d9\u05e9.xml" },
        { "an Arabic name of two words", U"\u0635\u0628\u0627\u062d \u0647\u0627\u062f\u0626",
          U"\ufe89\ufea9\ufe8e\ufeeb\ufea1\ufe8e\ufe92\ufebb" },
        { "Latin, as the framework draws it", U"Pad.xml is already in the preset folder",
          U"Pad.xmlisalreadyinthepresetfolder" },
    };
    for (const auto& c : cases)
    {
        juce::AlertWindow dialog ("REPLACE PRESET", utf32 (c.message), juce::MessageBoxIconType::NoIcon);
        dialog.setLookAndFeel (&look);
        juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
        NotedGlyphs renderer (image);
        juce::Graphics g (renderer);
        dialog.paintEntireComponent (g, false);
        const auto line = lowestLine (renderer.noted);
        std::string drawnHex;
        for (const auto ch : line)
            drawnHex += juce::String::toHexString ((int) ch).toStdString() + " ";
        EXPECT_TRUE (line == c.shown) << c.what << ": " << drawnHex;
        dialog.setLookAndFeel (nullptr);
    }
}

namespace
{
// The smallest box around the pixels in which two pictures differ.
juce::Rectangle<int> whereDiffering (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> box;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
    return box;
}

constexpr float markedHeight = 32.0f;
const juce::Point<float> markedOrigin { 8.0f, 56.0f };

juce::Image markedLine (const juce::Font& font, const juce::String& text)
{
    juce::Typeface::clearTypefaceCache();
    return drawn (600, 80, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::white);
        juce::GlyphArrangement line;
        line.addLineOfText (font, text, markedOrigin.x, markedOrigin.y);
        line.draw (g);
    });
}

// The ink of each letter of a line without marks, from the left.
std::vector<juce::Rectangle<float>> lettersFromTheLeft (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement line;
    line.addLineOfText (font, text, markedOrigin.x, markedOrigin.y);
    std::vector<juce::Rectangle<float>> letters;
    for (int i = 0; i < line.getNumGlyphs(); ++i)
        if (! line.getGlyph (i).isWhitespace())
        {
            juce::Path outline;
            line.getGlyph (i).createPath (outline);
            letters.push_back (outline.getBounds());
        }
    return letters;
}

const struct
{
    const char* what;
    std::u32string marked, bare;
    std::vector<int> letterOf; // for each mark in turn, its letter's place among the letters from the left
    bool above;                // the marks stand clear above their letters
    bool joined;               // Arabic letters joined all along
} markedWords[] {
    { "pointed Hebrew", U"\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd", U"\u05e9\u05dc\u05d5\u05dd", { 3, 3, 1 }, false, false },
    { "vowelled Arabic", U"\u0645\u064e\u0631\u0652\u062d\u064e\u0628\u064b\u0627", U"\u0645\u0631\u062d\u0628\u0627",
      { 4, 3, 2, 1 }, false, false },
    { "vowelled Arabic, joined throughout", U"\u0643\u064e\u062a\u064e\u0628\u064e", U"\u0643\u062a\u0628", { 2, 1, 0 }, false,
      true },
    { "Latin with combining accents", U"Cafe\u0301 Ole\u0301", U"Cafe Ole", { 3, 6 }, false, false },
    { "a combining accent on a capital", U"RE\u0301SONANCE", U"RESONANCE", { 1 }, true, false },
    { "pointed Hebrew between words", U"Pad \u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd \u05dc\u05b4\u05d9\u05d3",
      U"Pad \u05e9\u05dc\u05d5\u05dd \u05dc\u05d9\u05d3", { 9, 9, 7, 5 }, false, false },
};

// In `font`, the letters of `markedText` stand where they stand without its
// marks, and its marks take no room. (In a line with letters written right to
// left the framework's glyphs run in the order they are shown, marks among
// them, and a space stands in the text's order: there the places of the
// letters other than spaces are compared, not the room of each glyph.)
void expectMarksTakeNoRoom (const juce::Font& font, const std::u32string& markedText, const std::u32string& bareText,
                            int markCount)
{
    const auto marked = utf32 (markedText), bare = utf32 (bareText);
    const bool inOrder = std::none_of (markedText.begin(), markedText.end(), [] (char32_t c) { return c >= 0x590 && c < 0x900; });
    juce::Array<int> glyphs, bareGlyphs;
    juce::Array<float> offsets, bareOffsets;
    font.getGlyphPositions (marked, glyphs, offsets);
    font.getGlyphPositions (bare, bareGlyphs, bareOffsets);
    ASSERT_EQ (glyphs.size(), marked.length());
    // (A space of the text has a space's glyph at its place.)
    const auto skipped = [&] (int i, const juce::String& of) {
        return ! inOrder && i < of.length() && spaceForTheFramework (of[i]);
    };
    int letter = 0, marks = 0;
    for (int i = 0; i < glyphs.size(); ++i)
    {
        while (skipped (letter, bare))
            ++letter;
        if (skipped (i, marked))
            continue;
        if (letter < bareGlyphs.size() && glyphs[i] == bareGlyphs[letter])
        {
            EXPECT_NEAR (offsets[i], bareOffsets[letter], 0.001f) << "letter " << letter;
            if (inOrder)
            {
                EXPECT_NEAR (offsets[i + 1] - offsets[i], bareOffsets[letter + 1] - bareOffsets[letter], 0.001f)
                    << "letter " << letter;
            }
            ++letter;
            continue;
        }
        ++marks;
        if (inOrder)
        {
            EXPECT_NEAR (offsets[i + 1], offsets[i], 0.001f) << "the mark at " << i << " takes room";
        }
    }
    EXPECT_EQ (letter, bareGlyphs.size());
    EXPECT_EQ (marks, markCount);
    EXPECT_NEAR (font.getStringWidthFloat (marked), font.getStringWidthFloat (bare), 0.001f);
}
} // namespace

TEST (FallbackFace, AMarkIsDrawnOnItsLetterAndTakesNoRoom)
{
    for (const auto& face : faces)
        for (const auto& word : markedWords)
        {
            SCOPED_TRACE (juce::String (face.what) + ": " + word.what);
            const auto font = face.make (markedHeight);
            const auto bare = utf32 (word.bare);

            // The letters' glyphs stand where they stand without the marks;
            // the marks' glyphs take no room.
            expectMarksTakeNoRoom (font, word.marked, word.bare, (int) word.letterOf.size());

            // Drawn, each mark alone changes nothing but its own ink, which
            // stands on its letter.
            const auto letters = lettersFromTheLeft (font, bare);
            const auto withoutMarks = markedLine (font, bare);
            std::vector<size_t> markAt;
            for (size_t i = 0; i < word.marked.size(); ++i)
                if (word.bare.find (word.marked[i]) == std::u32string::npos)
                    markAt.push_back (i);
            ASSERT_EQ (markAt.size(), word.letterOf.size());
            for (size_t m = 0; m < markAt.size(); ++m)
            {
                auto oneMark = word.bare;
                const auto before = markAt[m] - m; // the letters before the mark in the text
                oneMark.insert (before, 1, word.marked[markAt[m]]);
                const auto ink = whereDiffering (markedLine (font, utf32 (oneMark)), withoutMarks);
                const auto& on = letters[(size_t) word.letterOf[m]];
                ASSERT_FALSE (ink.isEmpty()) << "mark " << m << " draws nothing";
                EXPECT_LT (ink.getWidth(), 0.6f * markedHeight) << "mark " << m << ": only the mark's ink changes";
                EXPECT_GE ((float) ink.getCentreX(), on.getX() - 1.0f) << "mark " << m << " is left of its letter";
                EXPECT_LE ((float) ink.getCentreX(), on.getRight() + 1.0f) << "mark " << m << " is right of its letter";
                if (word.above)
                {
                    EXPECT_LE ((float) ink.getBottom(), on.getY()) << "mark " << m << " touches its letter";
                }
            }

            // Arabic letters meet across their marks: every column from the
            // word's first ink to its last has ink.
            if (word.joined)
                EXPECT_EQ (firstGapIn (markedLine (font, utf32 (word.marked))), -1) << "a gap in the joined word";
        }
}

namespace
{
// The fonts made of the look's faces: the look's own, with their tracking, and
// those made with other kerning, none included: the framework's text fields
// and file lists make a plain font of the default face, with no extra kerning.
const struct
{
    const char* what;
    juce::Font (*make) (float);
} fontsOfTheFaces[] {
    { "the look's body font", [] (float h) { return LookAndFeel::font (h); } },
    { "the look's heading font", [] (float h) { return LookAndFeel::heading (h); } },
    { "a text field's font", [] (float h) { return juce::Font (h); } },
    { "the heading face without kerning", [] (float h) { return LookAndFeel::heading (h).withExtraKerningFactor (0.0f); } },
    { "the body face spaced wide", [] (float h) { return LookAndFeel::font (h).withExtraKerningFactor (0.5f); } },
    { "the body face drawn tight", [] (float h) { return LookAndFeel::font (h).withExtraKerningFactor (-0.04f); } },
};

// While it lives, the look is the framework's own: plain fonts are drawn in its
// body face, as they are while the editor is open.
struct LookInUse
{
    LookInUse()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        juce::Typeface::clearTypefaceCache();
    }
    ~LookInUse()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
    LookAndFeel look;
};
} // namespace

TEST (FallbackFace, AMarkTakesNoRoomAndJoinedLettersMeetInEveryFontOfTheFaces)
{
    LookInUse inUse;
    const struct
    {
        const char* what;
        std::u32string stored, shown;
        int joins;
    } joinedWords[] {
        { "Arabic", U"\u0643\u062a\u0628", U"\ufe90\ufe98\ufedb", 2 },
        { "Arabic words", U"\u0628\u064a\u062a \u0643\u062a\u0628", U"\ufe90\ufe98\ufedb \ufe96\ufef4\ufe91", 4 },
    };
    for (const auto& kind : fontsOfTheFaces)
        for (const float height : { 15.0f, 32.0f })
        {
            const auto font = kind.make (height);
            SCOPED_TRACE (juce::String (kind.what) + " at " + juce::String (height));
            ASSERT_NE (dynamic_cast<FaceWithFallback*> (font.getTypefacePtr().get()), nullptr) << "not drawn in the look's face";
            for (const auto& word : markedWords)
            {
                SCOPED_TRACE (word.what);
                expectMarksTakeNoRoom (font, word.marked, word.bare, (int) word.letterOf.size());
            }

            // Joined letters stand as close as the font's tracking would have
            // put them apart, and no closer: the line is as wide as its
            // letters drawn one after another, less the tracking at each join.
            const auto tracking = font.getExtraKerningFactor() * font.getHeight();
            for (const auto& word : joinedWords)
            {
                float letters = 0.0f;
                for (const auto c : word.shown)
                    letters += font.getStringWidthFloat (juce::String::charToString ((juce::juce_wchar) c));
                EXPECT_NEAR (font.getStringWidthFloat (utf32 (word.stored)), letters - (float) word.joins * tracking, 0.001f)
                    << word.what;
            }
        }
}

TEST (FallbackFace, ATextFieldKeepsTheSpaceAfterAPointedWord)
{
    LookInUse inUse;
    // The columns with ink of `text` as a text field of the look shows it.
    const auto inkedColumns = [] (const std::u32string& text) {
        juce::TextEditor field;
        field.setFont (juce::Font (18.0f));
        field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
        field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        field.setColour (juce::TextEditor::textColourId, juce::Colours::white);
        field.setBounds (0, 0, 300, 30);
        field.setText (utf32 (text));
        const auto image = drawn (field);
        std::vector<bool> inked ((size_t) image.getWidth(), false);
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                    inked[(size_t) x] = true;
        return inked;
    };
    const auto pointed = inkedColumns (U"Pad \u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd \u05dc\u05b4\u05d9\u05d3");
    const auto bare = inkedColumns (U"Pad \u05e9\u05dc\u05d5\u05dd \u05dc\u05d9\u05d3");
    // The runs of columns without ink between the line's first ink and its
    // last, from the left.
    const auto gaps = [] (const std::vector<bool>& inked) {
        std::vector<juce::Range<int>> runs;
        const auto first = (int) (std::find (inked.begin(), inked.end(), true) - inked.begin());
        const auto last = (int) inked.size() - (int) (std::find (inked.rbegin(), inked.rend(), true) - inked.rbegin());
        for (int x = first; x < last; ++x)
            if (! inked[(size_t) x])
            {
                if (runs.empty() || runs.back().getEnd() != x)
                    runs.push_back ({ x, x });
                runs.back().setEnd (x + 1);
            }
        return runs;
    };
    // Each gap of two columns or more between the bare letters, the spaces
    // between the words among them, is there with the points too...
    const auto bareGaps = gaps (bare);
    int wide = 0;
    for (const auto gap : bareGaps)
        if (gap.getLength() >= 2)
        {
            ++wide;
            for (int x = gap.getStart(); x < gap.getEnd(); ++x)
                EXPECT_FALSE (pointed[(size_t) x]) << "ink at " << x << " in the gap at " << gap.getStart();
        }
    EXPECT_GE (wide, 2);
    // ...and the last word ends where it ends without them.
    const auto lastInk = [] (const std::vector<bool>& inked) {
        return (int) inked.size() - 1 - (int) (std::find (inked.rbegin(), inked.rend(), true) - inked.rbegin());
    };
    EXPECT_EQ (lastInk (pointed), lastInk (bare));
}
