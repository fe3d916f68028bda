#pragma once

// Sound types: what kind of sound a file holds, told from the words of its name
// or, failing that, from the sound itself. A type is an int 0..15; a type mask
// has bit t set for type t (0 meaning every type).

#include <juce_core/juce_core.h>

namespace vell
{
struct SoundType
{
    enum Id : int
    {
        none = 0, // shown as OTHER
        kick,
        snare,
        clap,
        hat,
        cymbal,
        perc,
        tom,
        bass,
        synth,
        keys,
        pad,
        vox,
        fx,
        loop,
        texture,
    };

    static constexpr int count = 16;
};

// The display word of a type ("KICK" .. "TEXTURE"); empty for none and for a
// value outside 0..15.
juce::String typeName (int type);

// The type named by the words of a file or folder name, 0 when no word names
// one. Pure; any thread.
int typeFromWords (const juce::String& name);

// The type measured from the first seconds of a sound: `n` mono samples at
// `sampleRate`, taken from a file `seconds` long. 0 for a silent buffer. Pure;
// any thread.
int typeFromSound (const float* samples, int n, double sampleRate, float seconds);
} // namespace vell
