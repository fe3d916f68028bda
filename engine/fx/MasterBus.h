#pragma once

// The last stage before the output: GLUE (a 4:1 peak compressor with makeup),
// TAPE (soft saturation with level compensation), TILT (a +-6 dB see-saw
// around 800 Hz), a fixed subsonic high-pass that takes out the DC grains and
// voices add up (and any TAPE makes of an uneven wave), VOLUME (glided), then
// a fixed soft limiter that keeps every sample below full scale. Works in
// place on the block's output.
//
// Signal flow per sample: GLUE -> TAPE -> TILT -> subsonic high-pass ->
// VOLUME -> soft limit. Neutral settings (glue 0, tape 0, tilt 0.5, volume 1)
// keep the level of anything from 20 Hz up and under 0.89 within 0.02 dB.
// process() never allocates.

namespace vell
{
class MasterBus
{
public:
    struct Params
    {
        float glue = 0.0f;   // 0..1: threshold -6..-30 dB, makeup 0..+9 dB
        float tape = 0.0f;   // 0..1: drive 1..4
        float tilt = 0.5f;   // 0..1: 0.5 is flat
        float volume = 1.0f; // 0..2
    };

    // Sets the rate (0 or below counts as 44100) and resets.
    void prepare (double rate) noexcept;

    // Compressor envelope, tilt and high-pass states to 0, volume glide to 1.
    void reset() noexcept;

    // Processes left (and right, unless null) in place. With no right channel
    // the compressor listens to the left alone. A non-finite value that reaches
    // the running state is cleared at the end of the call.
    void process (float* left, float* right, int numSamples, const Params& params) noexcept;

    // The fixed output limiter: unchanged up to 0.89, then bending towards 1.0.
    static float softLimit (float x) noexcept;

    // The corner of the subsonic high-pass (2nd-order Butterworth): DC is
    // gone, 20 Hz is down 0.02 dB.
    static constexpr double subsonicCornerHz = 5.0;

    double getSampleRate() const noexcept { return sampleRate; }

    // The subsonic high-pass is on in every stream. Engine tests that check
    // the voices bit for bit through an otherwise neutral bus switch it off.
    bool subsonicOn = true;

private:
    double sampleRate = 44100.0;
    float glueEnvelope = 0.0f;
    float tiltLow[2] = { 0.0f, 0.0f };
    float volume = 1.0f;
    bool volumeStarted = false; // after a reset the volume starts at its target

    // The subsonic high-pass, transposed direct form II. Its poles sit within
    // 0.001 of 1, so coefficients and states are kept in double.
    struct SubsonicCoefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };
    struct SubsonicState
    {
        double s1 = 0.0, s2 = 0.0;
        float process (float x, const SubsonicCoefficients& c) noexcept;
    };
    SubsonicCoefficients subsonic;
    SubsonicState subsonicState[2];
};
} // namespace vell
