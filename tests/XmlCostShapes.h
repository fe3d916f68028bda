#pragma once

// Texts that cost the framework's XML parser far more than their size: values
// of attributes that it appends to once per entity and once per run of text
// between entities, copying the whole value each time. Made here at any size,
// beside plain text of the same size to compare them with.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace vell::testkit
{
// Ampersands enough that one attribute value of nothing else costs the
// parser more than the scan lets any text of its size cost: each is written
// "&amp;", adds a byte to the value and has the whole value copied again.
inline constexpr int costlyAmpersands = 8000;

struct XmlCostShape
{
    const char* name;
    juce::String text;
};

// A root element `root` whose attribute "pad" holds `unit` repeated, about
// `bytes` long in all.
inline juce::String paddedRoot (const juce::String& root, const juce::String& unit, int bytes)
{
    const int repeats = std::max (1, (bytes - root.length() - 12) / unit.length());
    return "<" + root + " pad=\"" + juce::String::repeatedString (unit, repeats) + "\"/>";
}

// The root's value as plain text, about `bytes` long.
inline juce::String plainXml (const juce::String& root, int bytes) { return paddedRoot (root, "x", bytes); }

// Every shape whose appends grow with the square of the value, about `bytes` long.
inline std::vector<XmlCostShape> xmlCostShapes (const juce::String& root, int bytes)
{
    const auto elements = [&] (const juce::String& unit, int valueBytes)
    {
        const auto value = juce::String::repeatedString (unit, valueBytes / unit.length());
        juce::String text = "<" + root + ">";
        for (int i = 0; i < (bytes - 2 * root.length() - 8) / (valueBytes + 8); ++i)
            text << "<e v=\"" << value << "\"/>";
        return text + "</" + root + ">";
    };
    return {
        { "text and an entity, again and again", paddedRoot (root, "x&lt;", bytes) },
        { "nothing but entities", paddedRoot (root, "&amp;", bytes) },
        { "character references", paddedRoot (root, "&#233;", bytes) },
        { "unknown entities", paddedRoot (root, "&e;", bytes) },
        { "quotes of the other kind", paddedRoot (root, "'&quot;", bytes) },
        { "many values, each full of entities", elements ("y&gt;", 65536) },
    };
}

// `text` as a host hands it over, unparsed: the framework's binary wrapping.
inline juce::MemoryBlock wrappedHostText (const juce::String& text)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getNumBytesAsUTF8());
    block.append (&length, 4);
    block.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return block;
}
} // namespace vell::testkit
