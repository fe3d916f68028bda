#include "ui/editor/StandalonePorts.h"

#include <juce_audio_utils/juce_audio_utils.h>

#if JucePlugin_Build_Standalone
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#endif

namespace vell::brisanca::ui
{
bool runsStandalone()
{
#if JucePlugin_Build_Standalone
    return juce::JUCEApplicationBase::isStandaloneApp() && juce::StandalonePluginHolder::getInstance() != nullptr;
#else
    return false;
#endif
}

void showStandalonePorts()
{
#if JucePlugin_Build_Standalone
    if (runsStandalone())
        juce::StandalonePluginHolder::getInstance()->showAudioSettingsDialog();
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
