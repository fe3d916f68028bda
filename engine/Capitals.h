#pragma once

// The one way the instrument writes a name in capitals. The framework's own
// upper-casing goes through the C library, which in the "C" locale leaves
// every letter beyond ASCII as it is; this one knows the letters the
// instrument's two faces draw (the Latin-1 letters, Œ and the dotless i) and
// gives each its capital where the faces draw that too, and it knows the Greek
// and Cyrillic letters, which the look draws from a face of the system.

#include <juce_core/juce_core.h>

namespace vell::brisanca
{
// `text` with each small letter the faces draw made capital: a..z, à..þ (not
// ÷), œ and ı; ß becomes SS. Greek letters lose their accents in capitals, as
// Greek is written in capitals (ά becomes Α, ΐ becomes Ϊ, final ς becomes Σ);
// Cyrillic letters take their capitals. Every other character stays as it is
// (ÿ too, whose capital the faces do not draw).
juce::String inCapitals (const juce::String& text);
} // namespace vell::brisanca
