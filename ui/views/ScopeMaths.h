#pragma once

// The arithmetic of the effect scopes: spectrum bands, levels and their
// smoothing, the ECHO taps, the SPACE decay, the GLUE estimate and the
// captions the scopes write.

#include <juce_core/juce_core.h>

namespace vell::brisanca::ui::scope
{
constexpr int fftSize = 1024;
constexpr int numBands = 36;
constexpr int historySize = 96;
constexpr int maxEchoTaps = 10;
constexpr int maxVocoderBands = 32;

// The FFT bins (both ends included) band `band` (0..35, 40 Hz..16 kHz on a log
// scale) reads at `sampleRate`.
struct BandBins
{
    int first = 1, last = 1;
};
BandBins bandBins (int band, double sampleRate);

// The level in dB (-90 and up) of the largest bin magnitude of a band.
float bandLevel (float magnitude);

// A band's shown level after one more reading: rises at once, falls by a
// fifth of the gap.
float smoothBand (float shown, float level);

// How many wet ECHO or SPACE samples one tick copies: a thirtieth of a
// second, 64..2048.
int wetCopyCount (double sampleRate);

// RMS of n samples (squares summed in double); 0 for n < 1.
float rms (const float* samples, int n);

// 20 log10 of `value`, limited below at `floor` (the floor for 0 or less).
float decibels (float value, float floor);

// The gain the master bus takes away, in dB (0..24), from the RMS levels in
// dB before and after it and VOLUME; 0 when the input is below -70 dB.
float glueReduction (float inDb, float outDb, float volume);

// The GLUE estimate moved 30 % of the way to `reduction`.
float glueStep (float glue, float reduction);

// The wave gain: 1 / the larger peak, or 25 for peaks up to 0.04.
float waveGain (float peakIn, float peakOut);

// Gains of the echo taps (the first 1, each next times `feedback`, stopping
// before the first under 0.01), written to `gains`; returns how many (1..10).
int echoTapGains (float feedback, float (&gains)[maxEchoTaps]);

// The SPACE decay shown: SPRING limited to 6 s and ROOM to 2.5 s.
float shownDecay (int spaceType, float decay);

// The level 0..1 of a straight 60 dB fall over `decay` seconds, `seconds` in.
float decayLevel (float seconds, float decay);

// The number of early reflections the SPACE picture draws.
int reflectionCount (int spaceType, float size);

// Captions. An effect whose ON switch is off says OFF; one that is on with
// its mix at 0 says SILENT, so the caption never contradicts the switch.
juce::String echoCaption (int echoType, int division, float tempo, float mix, bool on);
juce::String spaceCaption (int spaceType, float decay, float mix, bool on);
juce::String tiltCaption (float tilt);
juce::String vocoderCaption (float mix, bool on, int voice, int through);
juce::String vocoderLowLabel (int bands);
juce::String vocoderHighLabel (int bands);
} // namespace vell::brisanca::ui::scope
