#pragma once

// Hybrids as files: mono 24-bit WAV files in "Amalgamas" under the user's
// product folder.

#include <juce_core/juce_core.h>

#include <vector>

namespace vell::brisanca
{
// The product folder's "Amalgamas". Creates nothing.
juce::File getMorphFolder();

// Writes `samples` as a mono 24-bit WAV at `rate` into `folder` (created when
// missing), named from `name` made legal: "name.wav", else "name2.wav", ...
// ("name_2.wav" after a digit, "name(2).wav" after a bracket). A file of that
// series that already holds exactly these samples is reused rather than written
// again. Samples that are not finite are written as silence. Returns the file,
// or an empty File when there are no samples or nothing could be written.
juce::File writeSound (const std::vector<float>& samples, double rate, const juce::File& folder,
                       const juce::String& name);

// Hybrid names are cut to this many characters before they name a file.
inline constexpr int hybridNameLength = 120;

// The n-th name of the series (n = 1 is the name itself).
juce::String getNumberedName (const juce::String& legalName, int n);
} // namespace vell::brisanca
