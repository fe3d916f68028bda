/*
 * Asks the open device for its channel mask and turns a count of zero into a line of advice; with
 * no device manager, the input note rests on the host's channel count alone.
 */
#include "ui/editor/DeviceNotes.h"

namespace vell::brisanca::ui
{
int activeChannels (const juce::AudioDeviceManager& devices, bool inputs)
{
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr)
        return 0;
    // One bit per active channel: a mask of 0b101 counts as 2.
    return (inputs ? device->getActiveInputChannels() : device->getActiveOutputChannels()).countNumberOfSetBits();
}

juce::String missingInput (const juce::AudioDeviceManager* standalone, int hostInputs)
{
    if (standalone != nullptr)
        return activeChannels (*standalone, true) > 0 ? juce::String() : juce::String ("CHOOSE ONE IN VOC > AUDIO IN");
    return hostInputs > 0 ? juce::String() : juce::String ("SEND A TRACK HERE FROM THE DAW");
}

juce::String missingOutput (const juce::AudioDeviceManager& standalone)
{
    return activeChannels (standalone, false) > 0 ? juce::String() : juce::String (noOutputStatus);
}
} // namespace vell::brisanca::ui
