#pragma once

// The AUDIO IN menu: in the standalone application, the input interface and
// the input pair; in a host, how to send a track here.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::brisanca::ui
{
struct AudioInIds
{
    static constexpr int settings = 1;     // ALL AUDIO SETTINGS...
    static constexpr int firstDevice = 100; // + device index
    static constexpr int firstPair = 200;   // + first channel of the pair
};

// The standalone menu for the input `devices` and `channels` of the current
// device and the device manager's `setup`.
juce::PopupMenu audioInMenu (const juce::StringArray& devices, const juce::StringArray& channels,
                             const juce::AudioDeviceManager::AudioDeviceSetup& setup);

// The four lines shown inside a host; none can be chosen.
juce::PopupMenu audioInHelpMenu();

// Carries a device or pair choice into `setup`; false for any other id, which
// leaves it as it was.
bool chooseAudioIn (int id, const juce::StringArray& devices, const juce::StringArray& channels,
                    juce::AudioDeviceManager::AudioDeviceSetup& setup);

// The status line after a device or pair choice was applied with `error`.
juce::String audioInStatus (int id, const juce::StringArray& channels,
                            const juce::AudioDeviceManager::AudioDeviceSetup& setup, const juce::String& error);

// The standalone holder's device manager, or null in a host.
juce::AudioDeviceManager* standaloneDeviceManager();
} // namespace vell::brisanca::ui
