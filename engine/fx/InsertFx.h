#pragma once

// One insert slot (FX 1 or FX 2): a stereo effect that takes any of fifteen
// types, two knobs A and B (0..1), a dry/wet mix and the tempo.
//
// Per sample: dry pair -> the type's wet pair -> (DRIVE, FOLD, PHASER, FLANGER,
// RESONATOR, FREQ SHIFT: loudness-matched to the dry level) -> mixed with the
// dry pair. The knobs and MIX glide over a few milliseconds towards each
// block's values. A type that starts again (after the slot rested or another
// type ran) fades in from the dry signal. Every type keeps its own state, so
// switching types does not reset anything; the LFO phase, the short lines'
// write index and the match gain are shared. After a reset the match starts
// at unity and glides to the dry level over 300 ms.
//
// ECHO and SPACE run the slot's own TapeEcho and SpaceReverb. The message
// thread creates them (ensureTimeEffects) the first time it sees the slot set
// to ECHO or SPACE and publishes them by atomic pointer; they live as long as
// the slot. Until then an ECHO or SPACE slot passes its input unchanged.
//
// prepare() sizes every line; process() never allocates, locks or waits.

#include "engine/fx/Shaping.h"
#include "engine/fx/SpaceReverb.h"
#include "engine/fx/TapeEcho.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace vell
{
enum class InsertType : int
{
    off = 0,
    drive = 1,
    fold = 2,
    lofi = 3,
    chorus = 4,
    phaser = 5,
    flanger = 6,
    ring = 7,
    stutter = 8,
    resonator = 9,
    tapeStop = 10,
    freqShift = 11,
    echo = 12,
    space = 13,
    filter = 14,
    djFilter = 15
};

class InsertFx
{
public:
    static constexpr int numTypes = 16;

    struct Params
    {
        int type = 0;                   // InsertType; anything outside 1..15 passes the dry signal
        float a = 0.5f;                 // knob A, used within 0..1
        float b = 0.5f;                 // knob B, used within 0..1
        float mix = 1.0f;               // dry/wet, used within 0..1; at 0 or below nothing runs
        double samplesPerBeat = 22050.0; // the tempo, in samples per beat
    };

    InsertFx() = default;
    ~InsertFx() = default;

    // Sets the rate (0 or below counts as 44100), sizes the lines and any echo
    // or reverb the slot owns, then resets. Message thread, while no block runs. Allocates.
    void prepare (double rate);

    // Clears every state, line and counter, and the owned echo and reverb.
    void reset() noexcept;

    // Creates the echo (type ECHO) or reverb (type SPACE) if the slot does not
    // own it yet, and publishes it to the audio thread. Any thread but the
    // audio thread: a host's thread preparing the slot and the message thread
    // may both call it at once.
    void ensureTimeEffects (int type);

    // Processes a block in place. MIX glides per sample towards params.mix
    // (limited to 0..1) like the knobs; the mix of sample i is that times
    // mixGain[i] (mixGain may be null: 1 throughout). A non-finite value that
    // reaches the slot's state is cleared at the end of the block.
    void process (float* left, float* right, int numSamples, const Params& params,
                  const float* mixGain = nullptr) noexcept;

    // Tells the slot it is not being run (its type is OFF): whatever type
    // runs next resumes from what it left behind, through a short crossfade.
    void rest() noexcept;

    // Processes one sample pair in place.
    void process (float& left, float& right, const Params& params) noexcept
    {
        process (&left, &right, 1, params);
    }

    bool hasEcho() const noexcept { return echo.load() != nullptr; }
    bool hasSpace() const noexcept { return space.load() != nullptr; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    // Both channels of a small state.
    using Pair = std::array<float, 2>;

    // One stretch's work for a type: the samples, the mix of each (0 or
    // below: the sample is left alone), the type (0 for anything outside
    // 1..15) and the knobs, already limited to 0..1.
    struct Block
    {
        float* left;
        float* right;
        int numSamples;
        const float* mixes;
        int type;
        float a, b;
        double samplesPerBeat;

        float mixAt (int i) const noexcept { return mixes[i]; }
    };

    // The slot runs a block in stretches of up to this many samples.
    static constexpr int maxChunk = 256;

    // What runningType holds while no type runs: after a reset, and while
    // the slot rests (mix 0, switched off, type OFF).
    static constexpr int fresh = -2;
    static constexpr int idle = -1;

    // The state-variable filter's coefficients, kept while its smoothed cutoff
    // and damping stand still; while they glide, worked out again every
    // controlInterval samples (at once when the cutoff jumps).
    struct FilterCoefficients
    {
        float logCutoff = -2.0f, damping = -1.0f;
        float k = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        int countdown = 0;
    };

    // FILTER's and DJ FILTER's settings from knob A and B.
    struct FilterSettings
    {
        bool resting = false, highPass = false;
        float logCutoff = 0.0f, drive = 1.0f, damping = 0.0f;
    };

    // While the knobs glide, the settings the types work out from them
    // (rates, pitches, cutoffs, the echo's and the reverb's settings) follow
    // every this many samples.
    static constexpr int controlInterval = 32;

    static constexpr int numPhaserStages = 6;
    static constexpr int numShiftSections = 5;

    double sampleRate = 44100.0;
    Pair matchPower {};
    float matchGain = 1.0f;
    float matchCoefficient = 1.0e-4f;
    double lfoPhase = 0.0;
    double ringPhase = 0.0;
    Pair toneLow {};
    Pair foldIn {}, foldOut {};
    Pair heldSample {};
    int holdCount = 0;
    std::vector<float> shortLeft, shortRight;
    int writeIndex = 0;
    Pair flangerLast {};
    std::array<std::array<float, numPhaserStages>, 2> phaserStates {};
    Pair phaserLast {};
    std::vector<float> longLeft, longRight;
    int stutterPos = 0, stutterSlice = 0, stutterTotal = 0;
    int tapeWrite = 0;
    double tapeRead = 0.0;
    double tapeSpeed = 1.0;
    Pair svfBand {}, svfLow {};
    float filterLogCutoff = -1.0f;
    float filterDamping = 0.5f;
    // Per channel and chain (A, B) and section: the previous two inputs and outputs.
    struct AllPassSection
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };
    std::array<std::array<std::array<AllPassSection, numShiftSections>, 2>, 2> shiftStates {};
    Pair shiftDelayed {};
    Pair shiftLast {};
    double shiftPhase = 0.0;
    std::unique_ptr<TapeEcho> ownedEcho;
    std::unique_ptr<SpaceReverb> ownedSpace;
    std::atomic<TapeEcho*> echo { nullptr };
    std::atomic<SpaceReverb*> space { nullptr };
    // Held while the echo or reverb is made or prepared, so two threads never
    // make one each (one of which would be freed under the audio thread).
    std::mutex timeEffectsLock;

    FilterCoefficients filterCoefficients;
    float filterGlide = 0.0f; // per-sample coefficient of the cutoff glide (8 ms)
    float guard = 0.0f;       // sums what enters the lines during a block, so one check finds a NaN

    // Knobs A and B as the types read them: each glides towards the block's
    // value, so a knob that jumps moves every setting it drives smoothly. -1
    // until the first sample after a reset, which takes the block's values at once.
    float knobA = -1.0f, knobB = -1.0f;
    float knobGlide = 1.0f;     // per-sample coefficient of the knob glide
    float intervalGlide = 1.0f; // the same glide over controlInterval samples at once
    bool knobsMoved = false;    // the knobs moved on the sample being processed

    // The settings worked out from the knobs: due on the sample being
    // processed when the knobs were first taken, when they settle, every
    // controlInterval samples while they glide, and on the first sample a
    // type runs (settingsStale). controlA and controlB are the knobs as they
    // stood then; the settings below belong to the type that runs.
    bool settingsDue = true;
    bool settingsStale = true;
    int controlCountdown = 0;
    float controlA = 0.5f, controlB = 0.5f;
    double oscillatorStep = 0.0;                    // CHORUS, PHASER, FLANGER, RING: phase step per sample
    float lofiSteps = 1.0f;                         // LOFI: quantising steps per unit
    std::array<double, 2> resonatorTarget { 2.0, 2.0 }; // RESONATOR: each side's line length
    FilterSettings filterSettings;

    // MIX as the frame reads it, gliding like the knobs towards each block's
    // value (limited to 0..1); -1 until the first sample after a reset.
    float mixNow = -1.0f;

    // The type that ran on the last sample (fresh, idle or 1..15). A type
    // that starts while another ran, or after the slot rested, resumes:
    // its wet signal fades in from the dry one over resumeFade more samples,
    // and CHORUS and FLANGER write their first new audio into the short
    // lines fading in over lineFadeIn more samples.
    int runningType = fresh;
    int resumeFade = 0;
    int lineFadeIn = 0;

    // STUTTER: what the input went on with after the slice, recorded during
    // the first repeat. Every join crossfades from the read that ends (the live
    // input, or this continuation of the slice) into the one that starts.
    std::vector<float> stutterTailLeft, stutterTailRight;
    int stutterFade = 0;     // crossfade length of the current cycle, in samples
    int stutterHandOver = 0; // crossfade from the last cycle's continuation into the recording; 0: none

    // The length of the short crossfades (STUTTER's joins, TAPE STOP's heads,
    // DJ FILTER into and out of its centre), in samples.
    int joinFade = 1;

    // TAPE STOP: a head given up (at a lap, or once the tape has caught up
    // with the input), or the dry signal when the tape starts to slow, plays
    // on, fading out over joinFade samples, while the new read fades in.
    double tapeFadeFrom = 0.0;
    int tapeFadeLeft = 0;
    bool tapeFadeDry = false; // what fades out is the dry signal (the tape has just started to slow)
    bool tapeCaughtUp = true; // the dry signal passes

    // CHORUS's depth and RESONATOR's line lengths, in samples, move by at most
    // a fifth of a sample per sample, so a knob that moves them bends the pitch
    // of what the lines give by at most a fifth. -1: not set yet.
    double chorusDepth = -1.0;
    std::array<double, 2> resonatorPeriod { -1.0, -1.0 };

    // RESONATOR's read of each side's line, worked out whenever its length
    // moves: resonatorTaps weights over the whole-sample delays from
    // resonatorBase on, which damp the loop and give its fractional length.
    static constexpr int resonatorTaps = 12;
    std::array<std::array<float, resonatorTaps>, 2> resonatorKernel {};
    std::array<int, 2> resonatorBase { 1, 1 };

    // Each side's DC blockers: RESONATOR's before and after its loop, and
    // those on the outputs of DRIVE and FREQ SHIFT.
    std::array<DcBlocker, 2> resonatorDcIn {}, resonatorDcOut {}, driveDc {}, shiftDc {};
    float dcPole = 0.0f;

    // DJ FILTER: how much of the filter is heard against the dry signal (0..1,
    // moving by 1 / joinFade per sample; -1 until the first sample after a
    // reset) and the side it runs as. Crossing the centre, the side left fades
    // out at its last cutoff before the other side fades in.
    float djWet = -1.0f;
    bool djHighPass = false;

    void clearState() noexcept;
    void clearIfNotFinite() noexcept;

    // How the frame glides knobs A and B: on every sample, for the types that
    // read them on every sample; or a control interval at a time, for the
    // types that read them only where their settings are worked out, which
    // then cost hardly more while the knobs glide than while they stand still.
    enum class KnobGlide
    {
        everySample,
        everyInterval
    };

    // Moves knobs A and B one sample towards the block's values and sets
    // knobsMoved (everyInterval: they move, controlInterval samples' worth at
    // once, when the settings fall due).
    template <KnobGlide pace>
    void glideKnobs (const Block& block) noexcept;

    // Moves MIX one sample towards `target`.
    void glideMix (float target) noexcept;

    // Runs the block's type over the block.
    void runType (const Block& block) noexcept;

    // The block's type starts running (see runningType).
    void resume (int type) noexcept;

    // The gain of what CHORUS and FLANGER write into the short lines on this sample.
    float lineWriteGain() noexcept;

    // Runs the per-sample frame over a block: wet (i, dryL, dryR, wetL, wetR)
    // gives the type's wet pair, then the loudness match (when `matched`) and
    // the dry/wet mix. Samples whose mix is 0 or below are left alone.
    template <bool matched, KnobGlide pace = KnobGlide::everySample, typename Wet>
    void runFrame (const Block& block, Wet&& wet) noexcept;

    // The types, one block each (in the files of their families).
    void runDrive (const Block& block) noexcept;
    void runFold (const Block& block) noexcept;
    void runLofi (const Block& block) noexcept;
    void runRing (const Block& block) noexcept;
    void runFilter (const Block& block, bool dj) noexcept;
    void runChorus (const Block& block) noexcept;
    void runPhaser (const Block& block) noexcept;
    void runFlanger (const Block& block) noexcept;
    void runStutter (const Block& block) noexcept;
    void runResonator (const Block& block) noexcept;
    void runTapeStop (const Block& block) noexcept;
    void runFreqShift (const Block& block) noexcept;
    void runEcho (const Block& block, TapeEcho& effect) noexcept;
    void runSpace (const Block& block, SpaceReverb& effect) noexcept;

    // ECHO and SPACE: the effect's output for the dry signal, added to it.
    // `render` (dryL, dryR, outL, outR, n) adds the effect's output for n
    // samples, its settings from the knobs as they stand.
    template <typename Render>
    void runAdded (const Block& block, Render&& render) noexcept;

    const FilterCoefficients& currentFilter() noexcept;
    void runSvf (const float (&x)[2], bool highPass, float (&out)[2]) noexcept;
    float readShort (const std::vector<float>& line, double delay) const noexcept;

    JUCE_DECLARE_NON_COPYABLE (InsertFx)
};

// The caption of knob A (which 0) or B (which 1) for an insert type.
juce::String getInsertParamName (int type, int which);
} // namespace vell
