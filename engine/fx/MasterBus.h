#pragma once

// The last stage before the output: GLUE (a 4:1 peak compressor with makeup),
// TAPE (soft saturation with level compensation), TILT (a +-6 dB see-saw
// around 800 Hz) and VOLUME (glided), then a fixed soft limiter that keeps
// every sample below full scale. Works in place on the block's output.
//
// Signal flow per sample: GLUE -> TAPE -> TILT -> VOLUME -> soft limit.
// Neutral settings (glue 0, tape 0, tilt 0.5, volume 1) leave anything under
// 0.89 bit-exact. process() never allocates.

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

    // Compressor envelope and tilt states to 0, volume glide to 1.
    void reset() noexcept;

    // Processes left (and right, unless null) in place. With no right channel
    // the compressor listens to the left alone. A non-finite value that reaches
    // the running state is cleared at the end of the call.
    void process (float* left, float* right, int numSamples, const Params& params) noexcept;

    // The fixed output limiter: unchanged up to 0.89, then bending towards 1.0.
    static float softLimit (float x) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }

private:
    double sampleRate = 44100.0;
    float glueEnvelope = 0.0f;
    float tiltLow[2] = { 0.0f, 0.0f };
    float volume = 1.0f;
    bool volumeStarted = false; // after a reset the volume starts at its target
};
} // namespace vell
