#include "processor/SafeXml.h"

#include <algorithm>
#include <cstring>

namespace vell
{
namespace
{
// Moves `p` past the first occurrence of `terminator`, or to the end.
void skipPast (juce::String::CharPointerType& p, const char* terminator)
{
    const auto length = (int) std::strlen (terminator);
    while (! p.isEmpty())
    {
        if (p.compareUpTo (juce::CharPointer_ASCII (terminator), length) == 0)
        {
            p += length;
            return;
        }
        ++p;
    }
}

// Moves `p` past the '>' that closes the tag it is in, skipping quoted values.
// Returns the character before that '>' (a '/' marks an empty element).
juce::juce_wchar skipTag (juce::String::CharPointerType& p)
{
    juce::juce_wchar previous = 0;
    juce::juce_wchar quote = 0;
    while (! p.isEmpty())
    {
        const auto c = p.getAndAdvance();
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return previous;
        previous = c;
    }
    return previous;
}
} // namespace

bool xmlDepthWithin (const juce::String& text, int maxDepth)
{
    int depth = 0;
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        if (p.getAndAdvance() != '<')
            continue;

        if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
            skipPast (p, "-->");
        else if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
            skipPast (p, "]]>");
        else if (*p == '?' || *p == '!')
            skipPast (p, ">");
        else if (*p == '/')
        {
            // A stray closing tag ends the element the parser is in, never more.
            skipTag (p);
            depth = std::max (0, depth - 1);
        }
        else
        {
            const bool empty = skipTag (p) == '/';
            if (depth + 1 > maxDepth)
                return false;
            if (! empty)
                ++depth;
        }
    }
    return true;
}

std::unique_ptr<juce::XmlElement> readUntrustedXml (const juce::File& file, juce::int64 maxBytes, int maxDepth)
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
    if (text.containsIgnoreCase ("<!DOCTYPE") || ! xmlDepthWithin (text, maxDepth))
        return {};

    return juce::parseXML (text);
}
} // namespace vell
