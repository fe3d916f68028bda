/*
 * Switches off the mute value that the framework's standalone holder keeps for its input; without
 * that build or a holder, nothing happens.
 */
#include "ui/editor/StandaloneInput.h"

#include <juce_audio_utils/juce_audio_utils.h>

#if JucePlugin_Build_Standalone
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#endif

namespace vell::brisanca::ui
{
void unmuteStandaloneInput()
{
#if JucePlugin_Build_Standalone
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->getMuteInputValue() = false;
#endif
}
} // namespace vell::brisanca::ui
