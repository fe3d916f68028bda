// The standalone application's own windows (its title bar with the Options
// button and menu, the audio and MIDI settings, the state choosers) are drawn
// by the instrument's look in the skin in use, for as long as its editor lives.

#include "tests/EditorTestKit.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// A processor made as the standalone wrapper makes it.
std::unique_ptr<VellBrisancaProcessor> standaloneProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<VellBrisancaProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

bool instrumentsLookIsTheDefault()
{
    return dynamic_cast<vell::brisanca::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}
} // namespace

TEST (StandaloneLook, TheAppsOwnWindowTakesTheInstrumentsLookInTheSkinInUse)
{
    const auto saved = currentSkin();
    auto processor = standaloneProcessor();
    ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    auto editor = std::make_unique<VellBrisancaEditor> (*processor);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->lookAndFeel);

    // A window of the framework's own, with a title bar and an Options button, as the app's.
    juce::DocumentWindow window ("VELL BRISANCA", juce::Colours::grey, juce::DocumentWindow::closeButton);
    window.setSize (400, 200);
    juce::TextButton options ("Options");
    window.Component::addAndMakeVisible (options);
    options.setBounds (8, 6, 60, window.getTitleBarHeight() - 8);
    EXPECT_EQ (&options.getLookAndFeel(), &editor->lookAndFeel);
    EXPECT_EQ (&window.getLookAndFeel(), &editor->lookAndFeel);

    for (const auto skin : bothSkins)
    {
        editor->applySkin (skin, false);
        const auto shot = window.createComponentSnapshot ({ 0, 0, 400, window.getTitleBarHeight() });
        EXPECT_TRUE (near (shot.getPixelAt (300, 3), palette().shade)) << shot.getPixelAt (300, 3).toDisplayString (true);
        EXPECT_TRUE (near (shot.getPixelAt (398, 2), palette().shade)) << "behind the close button, "
                                                                       << shot.getPixelAt (398, 2).toDisplayString (true);
    }

    editor.reset();
    EXPECT_FALSE (instrumentsLookIsTheDefault()) << "the look goes with the editor";
    currentSkin() = saved;
}

TEST (StandaloneLook, InAHostTheDefaultLookStaysTheHosts)
{
    EditorRig rig;
    EXPECT_FALSE (instrumentsLookIsTheDefault());
}

namespace
{
// How far the first letter typed of a Hebrew word stands right of its last,
// in a plain font (a text field's, a file list's): positive when the word
// reads from the right. Each letter is found in the line by its glyph, as its
// face draws it alone.
float firstRightOfLast()
{
    const auto face = juce::Font (16.0f).getTypefacePtr();
    const auto first = juce::String::fromUTF8 ("\xd7\xa9"), last = juce::String::fromUTF8 ("\xd7\x9d");
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face->getGlyphPositions (first + juce::String::fromUTF8 ("\xd7\x9c\xd7\x95") + last, glyphs, offsets);
    const auto offsetOf = [&] (const juce::String& letter)
    {
        juce::Array<int> alone;
        juce::Array<float> unused;
        face->getGlyphPositions (letter, alone, unused);
        const int at = alone.size() == 1 ? glyphs.indexOf (alone[0]) : -1;
        return at >= 0 ? offsets[at] : std::numeric_limits<float>::quiet_NaN();
    };
    return offsetOf (first) - offsetOf (last);
}

// A Latin line in a plain font has the glyphs and places the framework's own
// face gives it.
bool latinAsTheFrameworkLaysItOut()
{
    const juce::String line ("SAVE My Pad 2, AVATAR To Wa fi");
    juce::Array<int> plainGlyphs, frameworkGlyphs;
    juce::Array<float> plainOffsets, frameworkOffsets;
    juce::Font (16.0f).getTypefacePtr()->getGlyphPositions (line, plainGlyphs, plainOffsets);
    juce::Font::getDefaultTypefaceForFont (juce::Font (16.0f))->getGlyphPositions (line, frameworkGlyphs, frameworkOffsets);
    return plainGlyphs == frameworkGlyphs && plainOffsets == frameworkOffsets;
}
} // namespace

// The framework's plain fields and lists in a host read as the standalone's:
// a Hebrew word from the right, with one editor open, with two, and after
// either closes while the other lives, while a Latin line stays as the
// framework lays it out; once the last closes, the framework's own face lays
// the word out in the order typed again, and nothing points at the look the
// editors shared.
TEST (StandaloneLook, InAHostPlainFontsReadRightToLeftWhileAnyEditorIsOpen)
{
    for (const bool firstClosesFirst : { true, false })
    {
        auto first = std::make_unique<EditorRig>();
        ASSERT_NE (first->processor.wrapperType, juce::AudioProcessor::wrapperType_Standalone);
        EXPECT_GT (firstRightOfLast(), 0.0f) << "one editor";
        EXPECT_TRUE (latinAsTheFrameworkLaysItOut());

        auto second = std::make_unique<EditorRig>();
        EXPECT_GT (firstRightOfLast(), 0.0f) << "two editors";
        const auto* shared = &first->editor->defaultFaces->look();
        EXPECT_EQ (&second->editor->defaultFaces->look(), shared);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
        const juce::WeakReference<juce::LookAndFeel> sharedLook (const_cast<juce::LookAndFeel*> (shared));

        (firstClosesFirst ? first : second).reset();
        EXPECT_GT (firstRightOfLast(), 0.0f) << "one of two closed";
        EXPECT_TRUE (latinAsTheFrameworkLaysItOut());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);

        (firstClosesFirst ? second : first).reset();
        EXPECT_EQ (sharedLook.get(), nullptr) << "the shared look outlives the editors";
        EXPECT_LT (firstRightOfLast(), 0.0f) << "the framework's own face lays letters out in the order typed";
    }
}
