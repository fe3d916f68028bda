#include "processor/SafeXml.h"

namespace vell
{
std::unique_ptr<juce::XmlElement> readUntrustedXml (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    // Read no more than the cap even if the file grew since its size was taken.
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1);
    if ((juce::int64) data.getSize() > maxBytes)
        return {};

    // Terminated, so a multi-byte character cut off at the end cannot make the
    // decoder read past the block; a byte-order mark (UTF-8 or UTF-16) is honoured.
    const auto size = (int) data.getSize();
    data.append ("", 1);
    const auto text = juce::String::createStringFromData (data.getData(), size);
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return {};

    return juce::parseXML (text);
}
} // namespace vell
