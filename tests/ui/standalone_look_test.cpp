// The standalone application's own windows (its title bar with the Options
// button and menu, the audio and MIDI settings, the state choosers) are drawn
// by the instrument's look in the skin in use, for as long as its editor lives.

#include "tests/EditorTestKit.h"

#include <gtest/gtest.h>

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
