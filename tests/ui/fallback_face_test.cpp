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
