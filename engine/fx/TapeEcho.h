#pragma once

// A stereo echo with four characters. TAPE wobbles with wow and flutter and
// saturates softly in its loop; DIGITAL is clean with a hard-limited loop;
// BUCKET runs its loop through two low-passes and a stronger drive and plays
// the filtered loop; REVERSE reads the recent past backwards with two
// overlapping, faded heads.
//
// Signal flow per sample: input -> delay lines -> read (cubic, modulated) ->
// tone low-pass(es) -> low-cut -> loop gain and shaping -> written back with
// the input (crossed over between the sides in ping-pong). The read (BUCKET:
// the filtered read) times `wet` is added to the outputs.
//
// The owner sizes the echo with prepare() before use; process() never allocates.

#include <vector>

namespace vell
{
enum class EchoType : int
{
    tape = 0,
    digital = 1,
    bucket = 2,
    reverse = 3
};

class TapeEcho
{
public:
    struct Params
    {
        double delay = 1.0;    // target delay in samples
        float feedback = 0.0f; // loop gain, used within 0..1.05
        float tone = 16000.0f; // loop low-pass in Hz, used within 200..16000 (BUCKET: at most 3000)
        float wow = 0.0f;      // modulation depth 0..1
        bool pingPong = false; // each side feeds the other
        float wet = 1.0f;      // output level
        int type = 0;          // EchoType
    };

    // Sizes both lines to a little over four seconds at the rate (0 or below
    // counts as 44100) and clears everything. Allocates.
    void prepare (double rate);

    // Clears the lines, the write position and every filter, glide and
    // modulation state; the type stays.
    void reset() noexcept;

    // Adds the echo of the inputs times `wet` to the outputs. Either input may
    // be null (silence). Does nothing before prepare(). A non-finite value that
    // reaches the lines or filters is cleared (reset) at the end of the call.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                  int numSamples, const Params& params) noexcept;

    // Settings of the ECHO section from its knob values: `beats` is the beat
    // value of the chosen echo time, `bpm` the host tempo; the tone knob
    // 0..1 maps to 500..12000 Hz and the type is rounded.
    static Params forSection (float mix, double beats, float feedback, float tone, float wow, float type,
                              double bpm, double sampleRate) noexcept;

    int getLineSize() const noexcept { return (int) lineLeft.size(); }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    double sampleRate = 44100.0;
    std::vector<float> lineLeft, lineRight;
    int writeIndex = 0;
    double smoothedDelay = 0.0; // 0 = not set: the next block starts at its target
    double wowPhase = 0.0, flutterPhase = 0.0;
    float toneLeft = 0.0f, toneRight = 0.0f;
    float lowCutLeft = 0.0f, lowCutRight = 0.0f;
    float tone2Left = 0.0f, tone2Right = 0.0f;
    double reversePhase = 0.0;
    int lastType = 0;

    void clearState() noexcept;
};
} // namespace vell
