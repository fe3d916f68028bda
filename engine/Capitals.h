#pragma once

// The one way the instrument writes a name in capitals. The framework's own
// upper-casing goes through the C library, which in the "C" locale leaves
// every letter beyond ASCII as it is; this one gives every letter the capital
// Unicode's case mapping gives it, whatever the locale.

#include <juce_core/juce_core.h>

namespace vell::brisanca
{
// `text` with each letter that has a capital in Unicode's case mapping made
// capital, as ICU maps it: ß becomes SS, ﬁ becomes FI, and so on. Greek is
// written in capitals without accents (ά becomes Α, ἀ becomes Α, ΐ becomes Ϊ,
// final ς becomes Σ; a lone ή keeps its accent, as it is a word of its own).
// Georgian letters stay as they are: Georgian is written without capitals,
// and the capitals Unicode gives them are for titles, drawn by few faces.
// Every other character stays as it is.
juce::String inCapitals (const juce::String& text);
} // namespace vell::brisanca
