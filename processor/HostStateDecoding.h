#pragma once

// The framework reads from a host's state before the instrument sees it, in
// two places: its LV2 restore turns the host's text into bytes, and its VST3
// restore reads its own private data (the bypass) from the end of the chunk.
// Both size what they allocate from numbers the state claims. The link passes
// --wrap for the two functions they call (CMakeLists.txt), so the claims are
// checked here first. The VST3 restore also steps back from the chunk's end by
// the private data's size, unchecked, where no wrap sees the chunk whole: the
// component the host holds mends that size first (Vst3ComponentGuard.h).

#include "processor/StateTree.h"

#include <string_view>

namespace vell::brisanca
{
// The most bytes a host state of ours takes: the magic number and the length,
// then at most maxStateXmlBytes of text and its closing zero.
constexpr juce::int64 maxHostStateBytes = 8 + maxStateXmlBytes + 1;

// Why a host's state text gave no bytes.
enum class StateTextFault
{
    none,
    damaged,  // not a whole text of bytes, or it claims another size than its characters hold
    tooLarge, // more bytes than any state of ours
};

// Checks a host's state text, as the framework's LV2 restore takes it.
StateTextFault checkStateText (juce::StringRef text);

// The bytes a state text with a fault is decoded to instead: they name the
// fault, and a state of ours never starts as they do.
juce::MemoryBlock bytesOfFaultyStateText (StateTextFault fault);
// The fault bytes made by bytesOfFaultyStateText name; none for any other bytes.
StateTextFault faultOfStateText (const void* data, size_t size);

// The framework's VST3 chunk ends in its private data (the bypass), eight
// bytes with the data's size, and this name; eight zero bytes come before the
// data. Its restore steps back from the end by the size the chunk claims,
// unchecked, and hands the instrument what lies before.
constexpr std::string_view vst3PrivateDataName = "JUCEPrivateData";

// Mends a VST3 chunk whose private data claims more bytes than lie before its
// size: the claim becomes 0, so that the framework reads no private data (the
// bypass stays as it is) and hands the instrument the bytes before it; a chunk
// too short even for that loses its end. True when the chunk was changed.
bool mendVst3PrivateDataClaim (juce::MemoryBlock& chunk);

// True when bytes hold a tree in the framework's binary form
// (ValueTree::writeToStream) in which every count and size fits the bytes that
// follow, nested no deeper than `maxDepth`: reading it allocates in proportion
// to the bytes and no more.
bool isBoundedBinaryTree (const void* data, size_t size, int maxDepth);
} // namespace vell::brisanca
