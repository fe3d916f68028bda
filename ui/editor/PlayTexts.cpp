/*
 * Turns parameter values into the texts the controls show, keeping no state between calls. The
 * beats from warpBeats go into warpNoteText together with the sound's length. When there is no
 * analysis to go by, 0 beats come out of the first and an empty text out of the second.
 */
#include "ui/editor/PlayTexts.h"

#include "engine/BrisancaParams.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
juce::String noteName (float value)
{
    const int note = (int) std::round (value);
    if (note < 0 || note > 127)
        return {};
    static const char* const names[12] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // 60 gives index 0 and octave 3, so "C3"; 0 gives "C-2" and 127 gives "G8".
    return juce::String (names[note % 12]) + juce::String (note / 12 - 2);
}

juce::String percentText (float value) { return juce::String ((int) std::round (value * 100.0f)) + " %"; }

juce::String glideText (float value)
{
    if (value < 0.001f)
        return "OFF";
    return juce::String ((int) std::round (value * 1000.0f)) + " ms";
}

double warpBeats (float bars, const WarpInfo* analysis)
{
    const int choice = std::clamp ((int) std::round (bars), 0, 8);
    // 0 is AUTO and falls through to the analysis; the clamp keeps the index at 8 or below.
    if (choice > 0)
        return warpBarBeats[choice];
    return analysis != nullptr ? analysis->beats : 0.0;
}

juce::String warpNoteText (double beats, double seconds)
{
    if (! (beats > 0.0) || ! (seconds > 0.0))
        return {};
    // Four beats count as a bar: 6 beats over 3 seconds give "1.5 BARS  120 BPM".
    const double bars = beats * 0.25;
    juce::String length;
    if (bars >= 1.0)
        length = (bars == std::floor (bars) ? juce::String ((int) bars) : juce::String (bars, 1))
                 + (bars == 1.0 ? " BAR" : " BARS");
    else
        length = juce::String ((int) beats) + " BEATS";
    return length + "  " + juce::String ((int) std::round (beats * 60.0 / seconds)) + " BPM";
}
} // namespace vell::brisanca::ui
