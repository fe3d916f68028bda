#pragma once

// The one way XML from outside becomes an element: host states, presets, the
// MIDI map, templates and the editor's settings all come through here.

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

namespace vell
{
// Deep enough for every tree the system writes (a preset is four levels deep),
// with room to spare.
constexpr int defaultMaxXmlDepth = 16;

// The text of XML bytes, decoded as the framework decodes a file: UTF-8 (a
// byte-order mark dropped, text that is not UTF-8 read as Windows-1252) or
// UTF-16 after its byte-order mark. Nothing when a NUL lies among the bytes:
// the framework's text would end there and hide the rest.
std::optional<juce::String> xmlTextFromBytes (const void* data, size_t size);

// Outside bytes as text, as the framework decodes them, from a copy that ends
// in a zero byte: its UTF-8 decoder reads the rest of a sequence cut off by
// the end of the data past that end.
juce::String textFromOutsideBytes (const void* data, size_t size);

// The check every reader of XML from outside makes before the framework's
// parser runs: the text parses without any error into a root element that
// ends where it should, nests no deeper than `maxDepth`, costs the parser no
// more than its bounds (see scanXml) and carries no DOCTYPE (the framework
// would resolve its entities against neighbouring files). Every writer makes
// the same check of what it is about to write.
bool isReadableXml (const juce::String& text, int maxDepth = defaultMaxXmlDepth);

// The same for bytes as they lie in a file or a host's state.
bool isReadableXml (const void* data, size_t size, int maxDepth = defaultMaxXmlDepth);

// Parses XML text from outside. Null unless isReadableXml takes it.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, int maxDepth = defaultMaxXmlDepth);

// The same for bytes as they lie in a file or a host's state.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const void* data, size_t size, int maxDepth = defaultMaxXmlDepth);

// Reads a file someone may have sent the user (see readOutsideFile) and parses
// it as above. Null when the file is missing, not a regular file, larger than
// `maxBytes` or not such XML.
std::unique_ptr<juce::XmlElement> readUntrustedXml (const juce::File& file, juce::int64 maxBytes = 1 << 20,
                                                    int maxDepth = defaultMaxXmlDepth);

// The number of bytes the framework's text for bytes holds ("<size>.<characters>",
// as MemoryBlock::toBase64Encoding writes it: six bits in each character of its
// own alphabet), when the text is such a text whole and the size it claims
// agrees with its characters; nothing otherwise. White space where the
// framework's decoder passes over it (before the size, between it and the dot,
// among the characters) is no fault. Reads the text, allocates nothing.
std::optional<juce::uint64> base64TextSize (juce::StringRef text);

// The tree an element from outside stands for, as ValueTree::fromXml makes it;
// an invalid tree when an attribute the framework would decode as bytes (its
// name starts with "base64:") holds no such whole text: the framework sizes
// the bytes from the number the text claims before it reads a character.
juce::ValueTree treeFromUntrustedXml (const juce::XmlElement& element);

// The bytes the instrument writes for `xml`: the framework's text in UTF-8,
// with every letter the framework spells as a character reference ("&#1076;"
// for every letter beyond ASCII) written as the letter itself. The parser
// copies an attribute's whole value again for each reference in it, which the
// reader's check charges, so a long path in a script other than Latin would
// make a file the instrument refuses to read; as letters it reads in one go.
juce::MemoryBlock xmlBytesToWrite (const juce::XmlElement& xml,
                                   const juce::XmlElement::TextFormat& format = {});

// What a writer is about to write: the bytes of xmlBytesToWrite, and whether
// a reader that takes at most `maxBytes` and nesting up to `maxDepth` reads
// them back (isReadableXml). A writer writes nothing it would refuse to read.
struct XmlToWrite
{
    juce::MemoryBlock bytes;
    bool readable = false;
};

XmlToWrite xmlToWrite (const juce::XmlElement& xml, juce::int64 maxBytes, int maxDepth = defaultMaxXmlDepth,
                       const juce::XmlElement::TextFormat& format = {});

// True when the element has element children (text aside): a file of ours
// with nothing in it has none.
bool hasChildElements (const juce::XmlElement& element);
} // namespace vell
