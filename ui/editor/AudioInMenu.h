#pragma once

// The AUDIO IN menu: in the standalone application, the input interface and
// the input pair; in a host, how to send a track here.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vell::brisanca::ui
{
struct AudioInIds
{
    static constexpr int settings = 1;     // ALL AUDIO SETTINGS...
    static constexpr int firstDevice = 100; // + device index
    static constexpr int firstPair = 200;   // + first channel of the pair
};

// The channels whose pairs share one submenu of the AUDIO IN menu, in order,
// each a range of channel indices: one range (the pairs listed in the menu
// itself) while the pairs fit, else groups of 16 pairs, so that a device of
// hundreds of channels still gives a menu that fits a small screen.
std::vector<juce::Range<int>> pairGroups (int channelCount);

// The standalone menu for the input `devices` and `channels` of the current
// device and the device manager's `setup`; with many channels the pairs are
// listed in one submenu per group, named by its first and last channel (a
// group of one item is listed as that item). Inputs on in `setup` that no
// listed pair holds (an odd pair chosen in the full settings) get an item of
// their own, ticked: the pair's id when they are two neighbours, else off.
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
