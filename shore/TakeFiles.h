#pragma once

// Take files: where kept takes are written, how they are named and written,
// which part of a capture holds sound, and which files DEL may move.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <utility>

namespace vell::brisanca
{
// The product folder's "Takes". Creates nothing.
juce::File takesFolder();

// A take's tag: its label, and for a synced take its bars and tempo, for
// example "INPUT 4 BARS 120 BPM" or "OUT 1 BAR 97.5 BPM". `bars` below 1 is a
// free take, which carries the label alone.
juce::String takeTag (const juce::String& label, int bars, double bpm);

// The n-th name a take tagged `tag` and kept at `when` may take: the tag, the
// local time as "YYYY-MM-DD HHMMSS" and ".wav"; from n = 2 on "_2", "_3", ...
// goes before the extension.
juce::String takeFileName (const juce::String& tag, juce::Time when, int n);

// Writes every sample of `buffer` as a 24-bit WAV into `folder` under the first
// of the take's names that nothing holds yet (a file, a folder or a symbolic
// link: none is replaced, none is written through). Returns the file, or an
// empty File, with nothing left behind, when it cannot be written.
juce::File writeTakeFile (const juce::AudioBuffer<float>& buffer, double rate, const juce::File& folder,
                          const juce::String& tag, juce::Time when);

// The samples [first, end) from the first to the last one whose magnitude in
// any channel exceeds `threshold`; (n, n) when none does.
std::pair<int, int> soundingRange (const juce::AudioBuffer<float>& buffer, float threshold);

// Whether `path` names something that really lies inside `folder`: an absolute
// path without "." or ".." parts, whose real location, every symbolic link
// resolved, is below the folder's own. Stored paths that fail this are never
// deleted.
bool liesInFolder (const juce::String& path, const juce::File& folder);
} // namespace vell::brisanca
