#pragma once

// The standalone application's own audio and MIDI devices, which the MIDI
// menu offers only there, and its settings.

namespace juce
{
class Component;
class PropertySet;
} // namespace juce

namespace vell::brisanca::ui
{
// True inside the standalone application, once its plug-in holder exists.
bool runsStandalone();

// Opens the standalone holder's audio and MIDI settings, its window belonging
// to that of `owner`; nothing in a plug-in.
void showStandalonePorts (juce::Component& owner);

// The standalone application's settings, where the framework keeps its
// devices and its window's top left; null in a plug-in.
juce::PropertySet* standaloneSettings();
} // namespace vell::brisanca::ui
