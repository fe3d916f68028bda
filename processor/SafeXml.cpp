#include "processor/SafeXml.h"

#include "processor/OutsideFiles.h"
#include "processor/XmlScan.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace vell
{
std::optional<juce::String> xmlTextFromBytes (const void* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return std::nullopt;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (size >= 2
        && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
            || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
    {
        // The units the framework decodes, after the mark.
        for (size_t i = 2; i + 1 < size; i += 2)
            if (bytes[i] == 0 && bytes[i + 1] == 0)
                return std::nullopt;
    }
    else if (size > 0 && std::memchr (bytes, 0, size) != nullptr)
    {
        return std::nullopt;
    }

    return textFromOutsideBytes (data, size);
}

juce::String textFromOutsideBytes (const void* data, size_t size)
{
    size = std::min (size, (size_t) std::numeric_limits<int>::max() - 1);
    juce::MemoryBlock padded (size + 1, true);
    if (size > 0)
        padded.copyFrom (data, 0, size);
    return juce::String::createStringFromData (padded.getData(), (int) size);
}

bool isReadableXml (const juce::String& text, int maxDepth)
{
    return ! text.containsIgnoreCase ("<!DOCTYPE") && scanXml (text, maxDepth).whole();
}

bool isReadableXml (const void* data, size_t size, int maxDepth)
{
    const auto text = xmlTextFromBytes (data, size);
    return text.has_value() && isReadableXml (*text, maxDepth);
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, int maxDepth)
{
    if (! isReadableXml (text, maxDepth))
        return {};
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const void* data, size_t size, int maxDepth)
{
    if (const auto text = xmlTextFromBytes (data, size))
        return parseUntrustedXml (*text, maxDepth);
    return {};
}

std::unique_ptr<juce::XmlElement> readUntrustedXml (const juce::File& file, juce::int64 maxBytes, int maxDepth)
{
    const auto read = readOutsideFile (file, maxBytes);
    if (! read.wasRead())
        return {};
    return parseUntrustedXml (read.bytes.getData(), read.bytes.getSize(), maxDepth);
}

std::optional<juce::uint64> base64TextSize (juce::StringRef text)
{
    static constexpr std::string_view alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    // White space as the C library's number reading skips it: the framework
    // reads the size with atoi, and passes over these characters among the
    // others as it passes over every character below its alphabet.
    const auto isWhiteSpace = [] (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto* c = text.text.getAddress();

    // The size: digits alone, as many as any size of bytes in memory takes,
    // with white space before them and between them and the dot.
    while (isWhiteSpace (*c))
        ++c;
    juce::uint64 size = 0;
    int digits = 0;
    for (; *c >= '0' && *c <= '9'; ++c)
    {
        if (++digits > 15)
            return std::nullopt;
        size = size * 10 + (juce::uint64) (*c - '0');
    }
    while (isWhiteSpace (*c))
        ++c;
    if (digits == 0 || *c++ != '.')
        return std::nullopt;

    // Then exactly the characters that many bytes are written in, with white
    // space anywhere among them (a text wrapped into lines, or ending in one).
    const auto expected = (size * 8 + 5) / 6;
    juce::uint64 characters = 0;
    for (; *c != 0; ++c)
    {
        if (isWhiteSpace (*c))
            continue;
        if (alphabet.find (*c) == std::string_view::npos || ++characters > expected)
            return std::nullopt;
    }
    return characters == expected ? std::optional<juce::uint64> (size) : std::nullopt;
}

juce::ValueTree treeFromUntrustedXml (const juce::XmlElement& element)
{
    std::vector<const juce::XmlElement*> pending { &element };
    while (! pending.empty())
    {
        const auto* next = pending.back();
        pending.pop_back();
        for (int i = 0; i < next->getNumAttributes(); ++i)
            if (next->getAttributeName (i).startsWith ("base64:") && ! base64TextSize (next->getAttributeValue (i)))
                return {};
        for (const auto* child : next->getChildIterator())
            pending.push_back (child);
    }
    return juce::ValueTree::fromXml (element);
}

namespace
{
// The letter a decimal character reference at `at` spells, and its length,
// when it is one the text may hold as it stands: neither a control character
// nor one of the characters markup is made of.
std::optional<std::pair<juce::juce_wchar, size_t>> plainLetterAt (const char* at, const char* end)
{
    if (end - at < 4 || at[0] != '&' || at[1] != '#')
        return std::nullopt;

    juce::uint32 code = 0;
    const char* p = at + 2;
    for (; p < end && *p >= '0' && *p <= '9' && p - at < 10; ++p)
        code = code * 10 + (juce::uint32) (*p - '0');
    if (p == at + 2 || p >= end || *p != ';')
        return std::nullopt;

    const bool control = code < 0x20 || (code >= 0x7f && code < 0xa0);
    const bool markup = code == '&' || code == '<' || code == '>' || code == '"' || code == '\'';
    const bool unicode = code <= 0x10ffff && (code < 0xd800 || code > 0xdfff) && code != 0xfffe && code != 0xffff;
    if (control || markup || ! unicode)
        return std::nullopt;
    return std::pair { (juce::juce_wchar) code, (size_t) (p + 1 - at) };
}
} // namespace

juce::MemoryBlock xmlBytesToWrite (const juce::XmlElement& xml, const juce::XmlElement::TextFormat& format)
{
    juce::MemoryOutputStream escaped;
    xml.writeTo (escaped, format);

    // The framework writes '&' itself as "&amp;", so every "&#" it wrote
    // starts a reference it made.
    const auto* text = static_cast<const char*> (escaped.getData());
    const auto* end = text + escaped.getDataSize();
    juce::MemoryOutputStream out (escaped.getDataSize());
    const auto* copied = text;
    for (const auto* p = text; p < end; ++p)
    {
        if (*p != '&')
            continue;
        const auto letter = plainLetterAt (p, end);
        if (! letter.has_value())
            continue;

        out.write (copied, (size_t) (p - copied));
        char utf8[8] {};
        juce::CharPointer_UTF8 writer (utf8);
        writer.write (letter->first);
        out.write (utf8, (size_t) (writer.getAddress() - utf8));
        p += letter->second - 1;
        copied = p + 1;
    }
    out.write (copied, (size_t) (end - copied));
    return out.getMemoryBlock();
}

XmlToWrite xmlToWrite (const juce::XmlElement& xml, juce::int64 maxBytes, int maxDepth,
                       const juce::XmlElement::TextFormat& format)
{
    XmlToWrite written;
    written.bytes = xmlBytesToWrite (xml, format);
    written.readable = (juce::int64) written.bytes.getSize() <= maxBytes
                       && isReadableXml (written.bytes.getData(), written.bytes.getSize(), maxDepth);
    return written;
}

bool hasChildElements (const juce::XmlElement& element)
{
    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            return true;
    return false;
}
} // namespace vell
