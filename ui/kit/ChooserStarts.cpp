#include "ui/kit/ChooserStarts.h"

namespace vell::brisanca::ui
{
juce::File wallChooserStart() { return juce::File::getSpecialLocation (juce::File::userMusicDirectory); }

juce::File presetChooserStart (const juce::String& presetName, const juce::File& presetFolder)
{
    return presetFolder.getChildFile (juce::File::createLegalFileName (presetName + ".xml"));
}

juce::File morphSlotChooserStart() { return {}; }

juce::File shoreChooserStart (const juce::File& current, const juce::File& factory)
{
    if (current.isDirectory())
        return current;
    if (factory.isDirectory())
        return factory;
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}
} // namespace vell::brisanca::ui
