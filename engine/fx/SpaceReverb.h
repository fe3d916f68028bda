#pragma once

// A reverb in six characters built on one mono-input feedback delay network:
// input (DC blocked) -> (SPRING: chirping all-pass chain; SHIMMER: plus an octave-up copy
// of its own output) -> pre-delay -> four series all-pass diffusers -> eight
// modulated lines, each damped by a low-pass and scaled for the reverb time,
// mixed back through an eight-way butterfly -> even lines left, odd lines
// right (SPRING: band-limited) -> DC blocked -> times `wet`, added to the
// outputs.
//
// prepare() sizes every buffer; process() never allocates.

#include "engine/fx/ReverbLines.h"
#include "engine/fx/Shaping.h"

#include <array>
#include <vector>

namespace vell
{
enum class SpaceType : int
{
    hall = 0,
    room = 1,
    plate = 2,
    spring = 3,
    shimmer = 4,
    cloud = 5
};

class SpaceReverb
{
public:
    struct Params
    {
        float size = 0.5f;       // 0..1
        float decay = 2.0f;      // seconds to fall 60 dB, used within 0.2..the type's longest
        float damp = 0.0f;       // 0..1
        float preDelayMs = 0.0f; // used within 0..250 ms
        float wet = 1.0f;        // output level
        int type = 0;            // SpaceType
    };

    // Sizes every buffer for the rate (0 or below counts as 44100), then resets. Allocates.
    void prepare (double rate);

    // Silences the tail: every buffer, position and filter state to 0. The
    // smoothed size and the type stay.
    void reset() noexcept;

    // Adds the reverb of the inputs times `wet` to the outputs. Either input may
    // be null (silence). Does nothing before prepare(). A non-finite value that
    // reaches the reverb's state is cleared (reset) at the end of the call.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                  int numSamples, const Params& params) noexcept;

    // Settings of the SPACE section from its knob values (12 ms pre-delay, type rounded).
    static Params forSection (float mix, float size, float decay, float damp, float type) noexcept;

    // The reverb time a type actually uses for a requested decay.
    static float effectiveDecay (int type, float decay) noexcept;

    // How much of its octave-up signal SHIMMER feeds back (0..1) at a size and decay.
    static float shimmerReturn (float size, float decay) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }

private:
    static constexpr int numLines = ReverbLines::numLines;
    static constexpr int numDiffusers = 4;
    static constexpr int numSpringStages = 12;

    double sampleRate = 44100.0;
    std::vector<float> preDelayLine;
    int preDelayIndex = 0;
    std::array<std::vector<float>, numDiffusers> diffusers;
    std::array<int, numDiffusers> diffuserIndex {};
    std::array<int, numDiffusers> diffuserLength {};
    ReverbLines lines;
    // The two modulators' phases (0..1). The second turns 1.53 times as fast
    // as the first on its own phase, so neither ever jumps.
    double lfoPhase = 0.0, lfo2Phase = 0.0;
    float smoothedSize = 0.5f;
    std::array<float, numSpringStages> springIn {}, springOut {};
    float springLow = 0.0f, springLow2 = 0.0f;
    std::vector<float> shimmerLine;
    int shimmerIndex = 0;
    double shimmerPhase = 0.0;
    float lastOutput = 0.0f;
    float shimmerLow = 0.0f;
    float shimmerSignal = 0.0f;
    int lastType = 0;
    // The network rings at 0 Hz as long as it rings anywhere (the damping
    // low-passes keep DC): DC is taken out of the input before it reaches the
    // lines, and out of both outputs.
    DcBlocker inputDc;
    std::array<DcBlocker, 2> outputDc {};
    float dcPole = DcBlocker::poleFor (44100.0);
};
} // namespace vell
