#pragma once

// Small fixtures for saved-state and preset tests: sound files on disk, host
// state bytes made from XML text, and a value for every parameter that is not
// its default.

#include "engine/BrisancaParams.h"
#include "tests/SoundFixtures.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <thread>

namespace vell::testkit
{
// A short sine tone written as a WAV file.
inline juce::File writeToneFile (const juce::File& file, double hz = 220.0, double seconds = 0.2)
{
    const int n = (int) (seconds * 44100.0);
    juce::AudioBuffer<float> buffer (1, n);
    for (int i = 0; i < n; ++i)
        buffer.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0));
    return writeSoundFile (file, buffer, 44100.0);
}

// Host state bytes holding `xml` in the framework's binary XML form.
inline juce::MemoryBlock hostBytes (const juce::String& xml)
{
    juce::MemoryBlock block;
    if (auto element = juce::parseXML (xml))
        juce::AudioProcessor::copyXmlToBinary (*element, block);
    return block;
}

// The tree in host state bytes of the framework's binary XML form; an invalid
// tree when they hold none.
inline juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
        return juce::ValueTree::fromXml (*xml);
    return {};
}

// What `p` saves for a host: on a thread of its own, as a host's own thread
// would ask, or on this one.
inline juce::MemoryBlock saveOn (juce::AudioProcessor& p, bool hostThread)
{
    juce::MemoryBlock block;
    if (hostThread)
        std::thread ([&] { p.getStateInformation (block); }).join();
    else
        p.getStateInformation (block);
    return block;
}

// `count` letters of a script, running through the `span` letters from `first`.
inline juce::String lettersFrom (juce::juce_wchar first, int count, int span = 24)
{
    juce::String letters;
    for (int i = 0; i < count; ++i)
        letters += juce::String::charToString (first + (juce::juce_wchar) (i % span));
    return letters;
}

// One legal value per parameter, away from its default.
inline std::array<float, brisanca::numParams> nonDefaultValues()
{
    std::array<float, brisanca::numParams> values {};
    const auto& rows = brisanca::specs();
    for (int i = 0; i < brisanca::numParams; ++i)
    {
        const auto& row = rows[(size_t) i];
        float v = 0.0f;
        if (row.kind == brisanca::ParamKind::continuous)
        {
            v = row.min + 0.3137f * (row.max - row.min);
            if (std::abs (v - row.defaultValue) < 0.01f * (row.max - row.min))
                v = row.min + 0.6911f * (row.max - row.min);
            v = brisanca::getRange (i).snapToLegalValue (v);
        }
        else
        {
            v = row.defaultValue + 1.0f <= row.max ? row.defaultValue + 1.0f : row.defaultValue - 1.0f;
        }
        values[(size_t) i] = v;
    }
    return values;
}
} // namespace vell::testkit
