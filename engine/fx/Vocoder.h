#pragma once

// VOCODER: a channel vocoder that lets the voices speak.
//
// A mono modulator (the audio input, or the wall sound read at its own rate)
// is split into 4..32 log-spaced bands between 90 Hz and 9 kHz; each band's
// envelope (attack/release follower) scales the same band of a stereo carrier
// (the voices themselves, a saw synth the voices play, or a whisper of noise),
// which runs through two band-pass stages per side for a steeper skirt.
// FORMANT moves the analysis bands against the carrier bands, EMPHASIS lifts
// the upper bands, and SIBILANCE adds high-passed noise that follows the
// modulator's hiss, which the carrier bands cannot reproduce. The wet signal
// replaces the voices by MIX, through a 20 ms on/off fade.
//
// The engine owns the block buffers and the little state shared with the
// voices (modulator, carrier, sound read position, whisper seed, fade) and
// lends them to `process` through a `Block`. `process` never allocates.

#include "engine/fx/KnobRamp.h"

#include <atomic>
#include <cstdint>

namespace vell
{
class Vocoder
{
public:
    static constexpr int maxBands = 32;

    // The block's settings, as the engine's parameter values hold them; the
    // vocoder truncates and rounds the choices itself.
    struct Params
    {
        float mix = 0.0f;         // 0..1; at 0 nothing runs
        float modulator = 0.0f;   // truncated: 0 INPUT, 1 SOUND
        float carrier = 1.0f;     // truncated: 0 GRAINS, 1 SYNTH, 2 WHISPER
        float bands = 20.0f;      // rounded, halves away from zero
        float formant = 0.0f;     // semitones
        float attack = 5.0f;      // ms
        float release = 120.0f;   // ms
        float sibilance = 0.3f;   // 0..1
        float emphasis = 0.5f;    // 0..1
        float on = 1.0f;          // switch, on at 0.5 and above
        float inputGain = 0.0f;   // dB, the plain (unmodulated) value
    };

    // What the engine lends for one block. Pointers to state are read and
    // written back; buffers hold at least `numSamples` samples.
    struct Block
    {
        float* left = nullptr;                  // voice output, changed in place
        float* right = nullptr;
        int numSamples = 0;

        const float* const* input = nullptr;    // input channel pointers (may be null)
        int numInputs = 0;

        const float* sound = nullptr;           // wall sound samples, or null
        int soundLength = 0;
        double soundRate = 0.0;
        float headPosition = 0.0f;              // read head, 0..1 of the sound

        float* modulator = nullptr;             // scratch, one channel
        float* carrierLeft = nullptr;           // carrier; holds the synth carrier on entry
        float* carrierRight = nullptr;
        double* soundReadPosition = nullptr;    // SOUND modulator position in samples
        std::uint64_t* whisperSeed = nullptr;   // WHISPER carrier noise state
        float* fadeGain = nullptr;              // on/off fade gain 0..1
        float fadeStep = 0.0f;                  // fade change per sample
        const KnobRamp* mixRamp = nullptr;      // the mix across the block; null: `mix` throughout
    };

    struct Biquad
    {
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float z1 = 0.0f, z2 = 0.0f;

        inline float process (float x) noexcept
        {
            const float y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    Vocoder() = default;

    // A rate of 0 or below counts as 44100. Forces a bank rebuild on the next block.
    void prepare (double newSampleRate);

    // Clears the band filters, envelopes and scope levels.
    void reset();

    // True when the voices should play their synth carrier into the carrier
    // buffer this block (the engine then clears that buffer before they render).
    static bool playsSynthCarrier (const Params& p) noexcept;

    // One block, after the voices have rendered. Does nothing while the mix (and its ramp, when given) is 0.
    void process (const Params& p, const Block& block) noexcept;

    // Per-band level for the scope, 0..1; written by the audio thread, read
    // with relaxed loads by the message thread. 0 beyond the built band count.
    std::atomic<float> bandLevels[maxBands] {};

    double getSampleRate() const noexcept { return sampleRate; }
    int getBandCount() const noexcept { return bandCount.load (std::memory_order_relaxed); }

    // Centre frequency (Hz) of band i of n before clamping to the rate.
    static float bandCentre (int i, int n) noexcept;

    // Filter sections of the built bank, for inspection.
    const Biquad& getAnalysis (int band) const noexcept { return analysis[band]; }
    const Biquad& getCarrierFilter (int band) const noexcept { return carrierLeft1[band]; }

private:
    void rebuildBank (int n, float formant) noexcept;
    void clearIfNotFinite() noexcept;
    void readModulator (const Params& p, const Block& block) noexcept;
    void fillCarrier (int carrier, const Block& block) noexcept;

    double sampleRate = 44100.0;
    std::atomic<int> bandCount { 0 }; // written by the audio thread, read by the scope
    float bankFormant = 1.0e9f;
    Biquad analysis[maxBands];
    Biquad carrierLeft1[maxBands];
    Biquad carrierRight1[maxBands];
    Biquad carrierLeft2[maxBands];
    Biquad carrierRight2[maxBands];
    float envelopes[maxBands] {};
    Biquad sibilanceFilter;
    Biquad noiseFilterLeft;
    Biquad noiseFilterRight;
    float sibilanceEnvelope = 0.0f;
    std::uint64_t noiseSeed = 0x5EED;
};
} // namespace vell
