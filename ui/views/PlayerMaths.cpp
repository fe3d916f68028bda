/*
 * Computes ring hits, spark positions and note names purely from the arguments, with no state
 * kept. The same step or beat therefore gives the same answer in whichever view asks, and in any
 * order.
 */
#include "ui/views/PlayerMaths.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
bool euclidHit (int step, int steps, int pulses, int rotate)
{
    steps = std::max (steps, 1);
    if (pulses < 1)
        return false;
    pulses = std::min (pulses, steps);
    // Undoes the rotation and wraps into 0..steps - 1, also for negative differences; 64 bits keep
    // the difference and product from overflowing.
    const long long p = (((long long) step - rotate) % steps + steps) % steps;
    // Spreads the pulses evenly: 3 in 8 hits steps 0, 3 and 6, and rotate 1 moves them to 1, 4 and
    // 7.
    return (p * pulses) % steps < pulses;
}

juce::Point<float> sparkPosition (int i, const SparkSettings& s, double beat, juce::Point<float> centre, float radius)
{
    const int sparks = std::max (s.sparks, 1);
    const double twoPi = juce::MathConstants<double>::twoPi;
    const double golden = 0.6180339887 * i;
    // The fractional part scatters the speeds of neighbouring sparks; v stays within 0.45 * wild
    // of 1.
    const double g = golden - std::floor (golden);
    const double v = 1.0 + (g - 0.5) * s.wild * 0.9;
    const double base = (i + 0.5) * 0.7 / sparks + 0.25;
    const double wobbleRate = 0.011 * i + 0.03;
    const double wobblePhase = 0.37 * i;

    // Sparks start evenly spaced, the first at the top. One spark with spin 1 and wild 0 is a
    // quarter turn on at beat 1, right of the centre at 0.6 of the radius.
    const double turns = beat * 0.25 * s.spin * v + (double) i / sparks;
    const double angle = (turns - std::floor (turns)) * twoPi - juce::MathConstants<double>::halfPi;
    const double level = std::clamp (std::sin (twoPi * (beat * wobbleRate + wobblePhase)) * 0.22 * s.wild + base, 0.05, 1.0);
    const double r = level * radius;
    return { centre.x + (float) (r * std::cos (angle)), centre.y + (float) (r * std::sin (angle)) };
}

juce::String noteName (int note)
{
    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Negative notes wrap too: -1 is pitch 11 in octave -2, "B-2".
    const int pitch = ((note % 12) + 12) % 12;
    const int octave = (note - pitch) / 12 - 1;
    return juce::String (names[pitch]) + juce::String (octave);
}
} // namespace vell::brisanca::ui
