#pragma once

// The VST3's chunk as the framework writes it: the instrument's state, eight
// zero bytes, the framework's private data (the bypass), the size it claims
// and the private data's name.

#include <juce_audio_processors/juce_audio_processors.h>

namespace vell::testkit
{
inline const juce::String privateDataName ("JUCEPrivateData");
inline constexpr size_t privateDataTail = 8 + 15; // the size and the name

inline juce::MemoryBlock vst3Chunk (const juce::MemoryBlock& instrumentState, const juce::MemoryBlock& privateData, juce::uint64 claim)
{
    juce::MemoryOutputStream out;
    out.write (instrumentState.getData(), instrumentState.getSize());
    out.writeInt64 (0);
    out.write (privateData.getData(), privateData.getSize());
    out.writeInt64 ((juce::int64) claim);
    out << privateDataName;
    return out.getMemoryBlock();
}

inline juce::MemoryBlock vst3Chunk (const juce::MemoryBlock& instrumentState, const juce::MemoryBlock& privateData)
{
    return vst3Chunk (instrumentState, privateData, privateData.getSize());
}

// The private data the framework writes, with the bypass on or off.
inline juce::MemoryBlock privateDataWithBypass (bool bypass)
{
    juce::ValueTree data (privateDataName);
    data.setProperty ("Bypass", bypass, nullptr);
    juce::MemoryOutputStream out;
    data.writeToStream (out);
    return out.getMemoryBlock();
}

// The instrument's state at the start of a chunk the VST3 wrote.
inline juce::MemoryBlock instrumentStateIn (const juce::MemoryBlock& chunk)
{
    const auto* bytes = static_cast<const char*> (chunk.getData());
    if (chunk.getSize() < privateDataTail + 8
        || juce::String::fromUTF8 (bytes + chunk.getSize() - 15, 15) != privateDataName)
        return {};
    const auto privateSize = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + chunk.getSize() - privateDataTail);
    if (privateSize > chunk.getSize() - privateDataTail - 8)
        return {};
    return { bytes, chunk.getSize() - privateDataTail - privateSize - 8 };
}

// The instrument's state for `xml` as the framework's binary XML holds it
// (the magic number, the text's length, the text and a zero byte), with
// `padding` spaces before the root's closing tag, which the parser passes over.
inline juce::MemoryBlock instrumentStateOf (const juce::XmlElement& xml, int padding)
{
    auto text = xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto closing = text.lastIndexOf ("</");
    text = text.substring (0, closing) + juce::String::repeatedString (" ", padding) + text.substring (closing);
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace vell::testkit
