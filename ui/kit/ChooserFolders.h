#pragma once

// Where each file chooser opens: the folder last used for its purpose (the
// wall's sound, an AMALGAMA slot's sound, presets), kept in the editor's
// settings file across runs. The SHORE keeps its own folder with the shore.

#include <juce_data_structures/juce_data_structures.h>

namespace vell::brisanca::ui
{
// The folder kept for `purpose` in `settings` while it still exists, else `fallback`.
juce::File chooserFolder (const juce::PropertiesFile* settings, const juce::String& purpose, const juce::File& fallback);

// Keeps the folder of `chosen` (itself when it is a folder) for `purpose`;
// nothing without settings or a chosen file, nor when the settings file
// would not be read back with its path (see setUsableSetting).
void keepChooserFolder (juce::PropertiesFile* settings, const juce::String& purpose, const juce::File& chosen);
} // namespace vell::brisanca::ui
