/*
 * Turns measured signal and effect settings into the figures and captions that scope pictures
 * show: spectrum bands, levels in decibels, gain reduction, echo and reverb shapes. The functions
 * keep no state; the two smoothing steps take the shown value and return the next, so the caller
 * stores it. Out-of-range levels and choices are mostly clamped, not reported.
 */
#include "ui/views/ScopeMaths.h"

#include "engine/BrisancaParams.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui::scope
{
namespace
{
    juce::String choiceName (int param, int index)
    {
        // An index outside the choices gives empty text.
        const auto& choices = specs()[(size_t) param].choices;
        return juce::isPositiveAndBelow (index, choices.size()) ? choices[index] : juce::String();
    }
} // namespace

BandBins bandBins (int band, double sampleRate)
{
    // Bands are equal ratios from 40 Hz to 16 kHz, so each spans the same musical interval.
    const double lo = 40.0 * std::pow (400.0, band / (double) numBands);
    const double hi = 40.0 * std::pow (400.0, (band + 1) / (double) numBands);
    const int top = fftSize / 2 - 1;
    BandBins bins;
    bins.first = std::min ((int) (lo * fftSize / sampleRate), top);
    // Bin 0 holds the constant offset, not sound, so the lowest bands start at bin 1.
    if (bins.first < 2)
        bins.first = 1;
    // Low bands can be narrower than a bin; this gives them at least one.
    bins.last = std::max (std::min ((int) (hi * fftSize / sampleRate), top), bins.first);
    return bins;
}

float bandLevel (float magnitude)
{
    // A magnitude of fftSize / 4 reads as 0 dB. Zero never reaches the logarithm and shows as -90.
    const float amplitude = magnitude * 4.0f / (float) fftSize;
    return amplitude > 0.0f ? std::max (20.0f * std::log10 (amplitude), -90.0f) : -90.0f;
}

float smoothBand (float shown, float level)
{
    // Rises at once and falls a fifth of the way per call: from -20 towards -70, the next value is
    // -30.
    return shown < level ? level : 0.8f * shown + 0.2f * level;
}

int wetCopyCount (double sampleRate)
{
    // About a thirtieth of a second: 1600 samples at 48 kHz, at most 2048 at higher rates.
    return std::clamp ((int) (sampleRate / 30.0), 64, 2048);
}

float rms (const float* samples, int n)
{
    if (n < 1)
        return 0.0f;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) samples[i] * samples[i];
    return (float) std::sqrt (sum / n);
}

float decibels (float value, float floor)
{
    return value > 0.0f ? std::max (20.0f * std::log10 (value), floor) : floor;
}

float glueReduction (float inDb, float outDb, float volume)
{
    const float volumeDb = decibels (volume, -60.0f);
    // Takes the volume back out of the output, so turning down does not count as reduction: -10 in
    // and -14 out at volume 1 gives 4 dB. Input at -70 dB or below counts as none.
    return inDb > -70.0f ? std::clamp (inDb - (outDb - volumeDb), 0.0f, 24.0f) : 0.0f;
}

float glueStep (float glue, float reduction)
{
    // Covers 30 % of the gap per call: towards 10 from 0, it goes 3, 5.1, 6.57.
    return glue + (reduction - glue) * 0.3f;
}

float waveGain (float peakIn, float peakOut)
{
    const float peak = std::max (peakIn, peakOut);
    // One gain for both waves keeps their heights comparable. It is capped at 25, which 1 / 0.04
    // meets without a jump.
    return peak > 0.04f ? 1.0f / peak : 25.0f;
}

int echoTapGains (float feedback, float (&gains)[maxEchoTaps])
{
    float g = 1.0f;
    int n = 0;
    // Stops below 1 % or when the array is full; the limit also ends the loop for feedback of 1 or
    // more. Feedback 0.5 gives at most seven taps. Entries past the returned count are left
    // untouched.
    while (n < maxEchoTaps && g >= 0.01f)
    {
        gains[n++] = g;
        g *= feedback;
    }
    return n;
}

float shownDecay (int spaceType, float decay)
{
    if (spaceType == 3)
        return std::min (decay, 6.0f);
    if (spaceType == 1)
        return std::min (decay, 2.5f);
    return decay;
}

float decayLevel (float seconds, float decay)
{
    // Linear in decibels, reaching 0 at -60 dB: with a decay of 2 s, 0.5 s gives 0.75. `decay`
    // must be above 0.
    return std::clamp ((-60.0f * seconds / decay + 60.0f) / 60.0f, 0.0f, 1.0f);
}

int reflectionCount (int spaceType, float size)
{
    if (spaceType == 1)
        return 3 + (int) (4.0f * size);
    if (spaceType == 2)
        return 22;
    return 4 + (int) (10.0f * size);
}

juce::String echoCaption (int echoType, int division, float tempo, float mix, bool on)
{
    if (! on)
        return "ECHO OFF";
    if (! (mix > 0.0f))
        return "ECHO SILENT (MIX 0)";
    division = std::clamp (division, 0, 8);
    // One beat at tempo 120 is 0.5 s, shown as "0.50 S". The clamp above keeps the table index
    // within 0..8.
    const double seconds = echoBeats[division] * 60.0 / tempo;
    return choiceName (P::echo_type, echoType) + "  " + choiceName (P::echo_div, division) + " = "
           + juce::String (seconds, 2) + " S";
}

juce::String spaceCaption (int spaceType, float decay, float mix, bool on)
{
    if (! on)
        return "SPACE OFF";
    if (! (mix > 0.0f))
        return "SPACE SILENT (MIX 0)";
    return choiceName (P::space_type, spaceType) + "  DECAY " + juce::String (decay, 1) + " S";
}

juce::String tiltCaption (float tilt)
{
    // Maps 0..1 to -1..1; tilts from 0.475 to 0.525 count as flat.
    const float t = 2.0f * (tilt - 0.5f);
    if (t > 0.05f)
        return "TILT: BRIGHTER";
    if (t < -0.05f)
        return "TILT: DARKER";
    return "TILT: FLAT";
}

juce::String vocoderCaption (float mix, bool on, int voice, int through)
{
    static const char* const voices[] { "YOUR INPUT", "THE SOUND" };
    static const char* const throughs[] { "THE GRAINS", "THE SYNTH (PLAY KEYS)", "A WHISPER" };
    if (! on)
        return "VOCODER OFF";
    if (! (mix > 0.0f))
        return "VOCODER SILENT (MIX 0)";
    return juce::String (voices[voice > 0 ? 1 : 0]) + " SPEAKS THROUGH " + throughs[std::clamp (through, 0, 2)];
}

juce::String vocoderLowLabel (int bands)
{
    // The middle of the lowest band when 90 Hz to 9 kHz is split into equal ratios: 10 bands give
    // "113 HZ". `bands` must be at least 1.
    return juce::String ((int) (90.0 * std::pow (100.0, 0.5 / bands))) + " HZ";
}

juce::String vocoderHighLabel (int bands)
{
    // The middle of the highest band on the same scale: 10 bands give "7.1 KHZ".
    return juce::String (90.0 * std::pow (100.0, (bands - 0.5) / bands) / 1000.0, 1) + " KHZ";
}
} // namespace vell::brisanca::ui::scope
