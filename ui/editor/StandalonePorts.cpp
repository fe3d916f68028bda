/*
 * Reaches the framework's standalone holder for its settings window and its property set.
 * showStandalonePorts and standaloneSettings both ask runsStandalone first, because they then use
 * the holder's pointer without a test of their own.
 */
#include "ui/editor/StandalonePorts.h"

#include "ui/kit/DialogOwner.h"

#include <juce_audio_utils/juce_audio_utils.h>

#if JucePlugin_Build_Standalone
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#endif

namespace vell::brisanca::ui
{
bool runsStandalone()
{
#if JucePlugin_Build_Standalone
    // The macro can also be set in code shared with the plug-in formats, so the running
    // application is asked as well.
    return juce::JUCEApplicationBase::isStandaloneApp() && juce::StandalonePluginHolder::getInstance() != nullptr;
#else
    return false;
#endif
}

void showStandalonePorts (juce::Component& owner)
{
#if JucePlugin_Build_Standalone
    if (! runsStandalone())
        return;
    juce::StandalonePluginHolder::getInstance()->showAudioSettingsDialog();
    // The framework's settings window is the modal window it has just opened.
    if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent()))
        keepWithOwner (*window, owner);
#else
    juce::ignoreUnused (owner);
#endif
}

juce::PropertySet* standaloneSettings()
{
#if JucePlugin_Build_Standalone
    if (runsStandalone())
        return juce::StandalonePluginHolder::getInstance()->settings.get();
#endif
    return nullptr;
}
} // namespace vell::brisanca::ui
