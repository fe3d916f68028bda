#pragma once

// The one record that steers the chord generator. The plug-in makes a fresh one
// from its parameters for every clip; every field it does not fill keeps the
// default below.

#include <array>
#include <cstdint>

namespace padgen
{
// Plain enumerations, so the values read and write as the ints of their
// parameters; the suffixes keep the names clear of C library functions.
enum Voicing : int
{
    closeVoicing = 0,
    openVoicing = 1,
    wideVoicing = 2,
    highVoicing = 3,
    lowClusterVoicing = 4,
};

enum MelodyStyle : int
{
    walkMelody = 0,
    arpeggioMelody = 1,
    randomMelody = 2,
    motifMelody = 3,
};

struct Settings
{
    int key = 0;       // tonic pitch class, 0 = C
    int mode = 5;      // index into modes(), "aeolian"
    int style = 1;     // index into styles(), "ambient"
    int octave = 4;    // base note = key + 12 x octave
    int phrases = 4;   // four-chord phrases in the degree sequence
    int phraseMode = 3; // 0 one template, 1 consecutive, 2 random per phrase, 3 walk
    int tonicVariation = 1; // 0 off, 1 after the first phrase, 2 every phrase
    double borrow = 0.25;
    double pedal = 0.0;
    Voicing voicing = closeVoicing;
    int size = 1; // 0 triads, 1 sevenths, 2 ninths
    bool forceSus2 = false;
    bool forceSus4 = false;
    bool omitThird = false;
    bool omitFifth = false;
    bool tonicDrone = false;
    bool lowTonicDrone = false;
    bool holdTop = false;
    double barsPerChord = 2.0;
    int repeats = 1;
    int velocity = 80;
    double sustain = 0.3;
    bool looseLengths = false;
    bool strum = false;
    bool pulse = false;
    double staccato = 0.5;

    // The twelve moods, contiguous and always in this order (the order of a
    // style's mood defaults).
    double bright = 0.5;
    double warmth = 0.5;
    double weight = 0.5;
    double spread = 0.25;
    double air = 0.0;
    double tension = 0.0;
    double melancholy = 0.0;
    double lush = 0.0;
    double mystery = 0.0;
    double thinning = 0.0;
    double smoothness = 0.5;
    double anchoring = 0.5;

    bool keepMood = false; // applyStyleDefaults leaves the moods alone
    bool keepMode = false; // applyStyleDefaults leaves `mode` alone
    bool bass = false;
    int bassPattern = 0;
    int bassOctave = -1;
    bool bassFromRoot = true;
    bool melody = false;
    MelodyStyle melodyStyle = walkMelody;
    int melodyOctave = 1;
    int melodySteps = 4;
    double melodyRest = 0.2;
    double melodyLength = 0.5;
    int melodyVelocity = 92;

    static constexpr int numMoods = 12;
    std::array<double, numMoods> moods() const;
    void setMoods (const std::array<double, numMoods>& values);
};

// Carries the style's defaults (home mode unless keepMode, borrow, pedal, the
// wide-ninths shape, the moods unless keepMood) into `s`. `s.style` must index
// the style table (std::out_of_range otherwise). Draws nothing.
void applyStyleDefaults (Settings& s);

// x rounded to the nearest integer with halves to even, saturated to the int
// range (NaN gives 0), as the settings read choice values.
int roundHalfEven (double x);
} // namespace padgen
