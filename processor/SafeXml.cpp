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

    const auto text = data.toString();
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return {};

    return juce::parseXML (text);
}
} // namespace vell
