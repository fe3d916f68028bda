#pragma once

// What the window says when sound has no way in or out: an INPUT take with
// nothing to hear, and a standalone application with no device to play on.

#include <juce_audio_devices/juce_audio_devices.h>

namespace vell::brisanca::ui
{
// The active input or output channels of the open device; 0 with none open.
int activeChannels (const juce::AudioDeviceManager& devices, bool inputs);

// Where to choose an input when an INPUT take has none to hear: in the
// standalone application (`standalone` its devices) when its device has no
// active input, in a plug-in when the host gives `hostInputs` = 0 channels.
// Empty while there is an input.
juce::String missingInput (const juce::AudioDeviceManager* standalone, int hostInputs);

// The standalone application's status line while no device plays its sound,
// with where to choose one.
inline constexpr const char* noOutputStatus = "NO AUDIO OUT  |  CHOOSE A DEVICE: OPTIONS > AUDIO/MIDI SETTINGS";

// noOutputStatus while no device plays the standalone's sound; empty while one does.
juce::String missingOutput (const juce::AudioDeviceManager& standalone);
} // namespace vell::brisanca::ui
