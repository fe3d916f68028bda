/*
 * Works out starting places for the file choosers from the arguments and the disk alone, keeping
 * no state between calls.
 */
#include "ui/kit/ChooserStarts.h"

#include "processor/OutsideFiles.h"

namespace vell::brisanca::ui
{
juce::File wallChooserStart() { return juce::File::getSpecialLocation (juce::File::userMusicDirectory); }

juce::File presetChooserStart (const juce::String& presetName, const juce::File& presetFolder)
{
    // A file name here holds any character but "/", in at most 255 bytes:
    // the name stays as it is but for those.
    constexpr size_t mostFileNameBytes = 255;
    const juce::String extension (".xml");
    const auto name = presetName.replaceCharacter ('/', '-');
    // The extension is paid for first, leaving 251 bytes for the name. With two-byte letters, 125
    // fit in 250 bytes and the 126th ends the loop.
    auto room = mostFileNameBytes - extension.getNumBytesAsUTF8();
    int letters = 0;
    for (auto letter = name.getCharPointer(); ! letter.isEmpty(); ++letter, ++letters)
    {
        const auto bytes = juce::CharPointer_UTF8::getBytesRequiredFor (*letter);
        if (bytes > room)
            break;
        room -= bytes;
    }
    // substring() counts characters, not bytes, which is why the loop counts letters as well as
    // the room they use.
    const auto kept = name.substring (0, letters);
    return fileInFolder (presetFolder, kept + extension);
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
